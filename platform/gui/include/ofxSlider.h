#pragma once
// A horizontal slider bound to a number parameter. Its range is the parameter's minimum and
// maximum, read at each use. A press (any button but the right), every motion while the button
// is down and the release assign the value under the mouse; the wheel steps it; a right-button
// press opens a number entry inside the slider.

#include <string>

#include "ofxBaseGui.h"
#include "ofxInputField.h"

template <class Type>
class ofxSlider : public ofxBaseGui {
public:
    explicit ofxSlider(const ofParameter<Type>& parameter, float width = defaultWidth,
                       float height = defaultHeight);
    ~ofxSlider() override;

    std::string getName() const override { return parameter_.getName(); }
    ofParameter<Type>& getParameter() { return parameter_; }
    Type getMin() const { return parameter_.getMin(); }
    Type getMax() const { return parameter_.getMax(); }

    bool isEditingNumber() const { return number_entry_.isEditing(); }
    ofxInputField<Type>& getNumberEntry() { return number_entry_; }

    void setPosition(float x, float y) override;

    bool mousePressed(ofMouseEventArgs& args) override;
    bool mouseDragged(ofMouseEventArgs& args) override;
    bool mouseReleased(ofMouseEventArgs& args) override;
    bool mouseScrolled(ofMouseEventArgs& args) override;

protected:
    void generateDraw() override;
    void render() override;
    ofParameterGroup parametersForFile() override;

private:
    void valueChanged(Type& value);
    // The value at the mouse's x, mapped from the slider's width onto the range, clamped at the
    // ends, truncated.
    Type valueAt(float mouse_x) const;
    float fillFraction() const;

    ofParameter<Type> parameter_;
    ofxInputField<Type> number_entry_;
    bool dragging_ = false;
    std::string value_text_;
};

extern template class ofxSlider<int>;

using ofxIntSlider = ofxSlider<int>;
