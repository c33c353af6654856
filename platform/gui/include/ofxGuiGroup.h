#pragma once
// A titled column of controls, one row each, bound to a parameter group and a settings file.
// Its header holds the title and a minimise button; dragging the title moves the group.
// The group listens to the window's mouse events and hands them to its controls.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ofxBaseGui.h"
#include "ofxInputField.h"
#include "ofxSlider.h"
#include "ofxToggle.h"

class ofxGuiGroup : public ofxBaseGui {
public:
    ofxGuiGroup();
    ~ofxGuiGroup() override;

    // Drops every control and empties the parameter group, takes the name, keeps the file name
    // as given, moves to (x, y). The first setup connects the group to the mouse events; a
    // minimised group stays minimised.
    ofxGuiGroup* setup(const std::string& name = "", const std::string& filename = "settings.json",
                       float x = 10, float y = 10);

    // Each adds the next row, bound to the parameter, and appends the parameter to the group.
    ofxToggle* add(ofParameter<bool>& parameter);
    ofxInputField<std::string>* add(ofParameter<std::string>& parameter);
    template <class Type>
    ofxSlider<Type>* add(ofParameter<Type>& parameter) {
        return addControl(std::make_unique<ofxSlider<Type>>(parameter, getWidth(), defaultHeight), parameter);
    }

    std::string getName() const override { return parameters_.getName(); }
    ofParameterGroup& getParameter() { return parameters_; }
    const std::string& getFilename() const { return filename_; }

    std::size_t getNumControls() const { return controls_.size(); }
    ofxBaseGui& getControl(std::size_t row) { return *controls_.at(row); }

    void minimize();
    void maximize();
    bool isMinimized() const { return minimized_; }

    void setPosition(float x, float y) override;
    bool isOnHeader(float x, float y) const override;

    // The group's listeners on the window's mouse events (priority 0); true takes the event.
    bool mousePressed(ofMouseEventArgs& args) override;
    bool mouseDragged(ofMouseEventArgs& args) override;
    bool mouseReleased(ofMouseEventArgs& args) override;
    bool mouseScrolled(ofMouseEventArgs& args) override;

protected:
    static constexpr float minimizeButtonWidth = defaultHeight;

    void render() override;
    virtual void renderHeader();
    // A press on the header: the minimise button, else the start of a drag of the group.
    virtual void setValue(ofMouseEventArgs& args);
    float headerHeight() const { return defaultHeight; }
    bool minimizeButtonContains(float x, float y) const;

    ofParameterGroup parametersForFile() override { return parameters_; }

private:
    template <class Control, class Parameter>
    Control* addControl(std::unique_ptr<Control> control, Parameter& parameter) {
        Control* added = control.get();
        placeRow(*added, controls_.size());
        added->setParent(this);
        controls_.push_back(std::move(control));
        parameters_.add(parameter);
        updateHeight();
        return added;
    }
    void placeRow(ofxBaseGui& control, std::size_t row);
    void updateHeight();
    void registerMouseEvents();
    void unregisterMouseEvents();

    std::vector<std::unique_ptr<ofxBaseGui>> controls_;
    ofParameterGroup parameters_;
    std::string filename_;
    bool minimized_ = false;
    bool registered_ = false;
    // The control that took the last press: it gets the motion and the release that follow.
    ofxBaseGui* pressed_control_ = nullptr;
    bool dragging_ = false;
    float drag_offset_x_ = 0;
    float drag_offset_y_ = 0;
};
