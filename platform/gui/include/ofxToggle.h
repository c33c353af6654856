#pragma once
// A check box bound to a bool parameter: a press flips the value.

#include <string>

#include "ofxBaseGui.h"

class ofxToggle : public ofxBaseGui {
public:
    explicit ofxToggle(const ofParameter<bool>& parameter, float width = defaultWidth,
                       float height = defaultHeight);
    ~ofxToggle() override;

    std::string getName() const override { return parameter_.getName(); }
    ofParameter<bool>& getParameter() { return parameter_; }

    bool mousePressed(ofMouseEventArgs& args) override;

protected:
    void render() override;
    ofParameterGroup parametersForFile() override;

private:
    void valueChanged(bool& value);

    ofParameter<bool> parameter_;
};
