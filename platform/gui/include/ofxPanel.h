#pragma once
// A group with LOAD and SAVE in its header: a press on one is first announced to the panel's
// own events, and unless a listener takes it (returns true) the panel loads from or saves to
// its settings file.

#include <string>

#include "ofxGuiGroup.h"

class ofxPanel : public ofxGuiGroup {
public:
    ofxPanel* setup(const std::string& name = "", const std::string& filename = "settings.json",
                    float x = 10, float y = 10);

    ofEvent<ofEventArgs> loadPressedE;
    ofEvent<ofEventArgs> savePressedE;

protected:
    static constexpr float iconWidth = 38;

    void renderHeader() override;
    void setValue(ofMouseEventArgs& args) override;

private:
    float loadIconX() const { return getX() + getWidth() - 2 * iconWidth; }
    float saveIconX() const { return getX() + getWidth() - iconWidth; }
};
