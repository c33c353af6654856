#pragma once
// A text box bound to a parameter. A press inside starts editing; keys then edit the text and
// assign nothing; editing ends, and the text is assigned once, on Enter, on a press outside
// the field (but not on the header of its panel), or on Escape, which first puts the
// parameter's current value back.

#include <string>

#include "ofxBaseGui.h"
#include "ofxGuiEditableText.h"

template <class Type>
class ofxInputField : public ofxBaseGui {
public:
    explicit ofxInputField(const ofParameter<Type>& parameter, float width = defaultWidth,
                           float height = defaultHeight);
    ~ofxInputField() override;

    std::string getName() const override { return parameter_.getName(); }
    ofParameter<Type>& getParameter() { return parameter_; }

    bool isEditing() const { return editing_; }
    // What the field shows: the text being edited, else the parameter's value as text.
    std::string getText() const;

    bool mousePressed(ofMouseEventArgs& args) override;
    // Starts editing with the caret after the text, as a press inside does.
    void startEditing();

    // A field that is part of another control (a slider's number entry) shows nothing while
    // it is not being edited.
    void setShownOnlyWhileEditing(bool shown_only_while_editing) {
        shown_only_while_editing_ = shown_only_while_editing;
    }

protected:
    void render() override;
    ofParameterGroup parametersForFile() override;

private:
    // While editing the field takes every key, so neither the application nor the runner's
    // Escape handling sees one.
    bool keyPressedWhileEditing(ofKeyEventArgs& args);
    // While editing the field watches every press, ahead of the panels, so that a press taken
    // by another panel still ends the editing.
    bool mousePressedWhileEditing(ofMouseEventArgs& args);
    void valueChanged(Type& value);

    // Ends editing, then assigns the text (the last thing done: listeners may rebuild panels).
    void commit();
    void placeCaretAt(float mouse_x);
    float textLeft() const;

    ofParameter<Type> parameter_;
    ofx_gui_detail::EditableText edit_;
    bool editing_ = false;
    bool shown_only_while_editing_ = false;
};

extern template class ofxInputField<int>;
extern template class ofxInputField<std::string>;

using ofxTextField = ofxInputField<std::string>;
using ofxIntField = ofxInputField<int>;
