/*
 * A panel that stacks controls in equal rows under a header and routes the window's mouse events
 * to them. A press chooses either the header or one control, and dragging_ or pressed_control_
 * remembers the choice, so later motion and the release follow it wherever the mouse goes. The
 * wheel instead goes to the control under the mouse. The height follows the row count and the
 * minimized state, and hit tests use it, so a minimized panel reacts on its header alone. setup()
 * empties the panel and subscribes it to the events if it is not yet subscribed.
 */
#include "ofxGuiGroup.h"

#include "gui_theme.h"
#include "ofGraphics.h"

ofxGuiGroup::ofxGuiGroup() { updateHeight(); }

ofxGuiGroup::~ofxGuiGroup() { unregisterMouseEvents(); }

ofxGuiGroup* ofxGuiGroup::setup(const std::string& name, const std::string& filename, float x, float y) {
    // Cleared before the controls are destroyed, because this pointer refers to one of them.
    pressed_control_ = nullptr;
    dragging_ = false;
    controls_.clear();  // each control detaches itself from its parameter and the window's events
    parameters_.clear();
    parameters_.setName(name);
    filename_ = filename;
    setPosition(x, y);
    updateHeight();
    // The panel can be set up repeatedly; the flag keeps the first registration in place.
    if (!registered_) registerMouseEvents();
    return this;
}

ofxToggle* ofxGuiGroup::add(ofParameter<bool>& parameter) {
    return addControl(std::make_unique<ofxToggle>(parameter, getWidth(), defaultHeight), parameter);
}

ofxInputField<std::string>* ofxGuiGroup::add(ofParameter<std::string>& parameter) {
    return addControl(std::make_unique<ofxInputField<std::string>>(parameter, getWidth(), defaultHeight), parameter);
}

void ofxGuiGroup::placeRow(ofxBaseGui& control, std::size_t row) {
    // With a header 20 high and rows of 18, row 2 would start 56 below the panel's top.
    control.setPosition(getX(), getY() + headerHeight() + static_cast<float>(row) * defaultHeight);
}

void ofxGuiGroup::updateHeight() {
    // Minimizing changes only the height; the controls keep their positions, so maximizing needs
    // no new layout.
    const float rows_height = minimized_ ? 0.0f : static_cast<float>(controls_.size()) * defaultHeight;
    setSize(getWidth(), headerHeight() + rows_height);
}

void ofxGuiGroup::minimize() {
    minimized_ = true;
    updateHeight();
}

void ofxGuiGroup::maximize() {
    minimized_ = false;
    updateHeight();
}

void ofxGuiGroup::setPosition(float x, float y) {
    ofxBaseGui::setPosition(x, y);
    // Controls hold window coordinates, not offsets from the panel, so they have to be moved along
    // with it.
    for (std::size_t row = 0; row < controls_.size(); ++row) placeRow(*controls_[row], row);
}

bool ofxGuiGroup::isOnHeader(float x, float y) const {
    return x >= getX() && x < getX() + getWidth() && y >= getY() && y < getY() + headerHeight();
}

bool ofxGuiGroup::minimizeButtonContains(float x, float y) const {
    return isOnHeader(x, y) && x < getX() + minimizeButtonWidth;
}

void ofxGuiGroup::registerMouseEvents() {
    auto& events = ofEvents();
    // Ahead of the app's listeners: a handler that returns true keeps the event from reaching
    // them.
    ofAddListener(events.mousePressed, this, &ofxGuiGroup::mousePressed, OF_EVENT_ORDER_BEFORE_APP);
    ofAddListener(events.mouseDragged, this, &ofxGuiGroup::mouseDragged, OF_EVENT_ORDER_BEFORE_APP);
    ofAddListener(events.mouseReleased, this, &ofxGuiGroup::mouseReleased, OF_EVENT_ORDER_BEFORE_APP);
    ofAddListener(events.mouseScrolled, this, &ofxGuiGroup::mouseScrolled, OF_EVENT_ORDER_BEFORE_APP);
    registered_ = true;
}

void ofxGuiGroup::unregisterMouseEvents() {
    if (!registered_) return;
    auto& events = ofEvents();
    // The listeners refer to this object, so they must be gone before it is; methods and order
    // values match the registration.
    ofRemoveListener(events.mousePressed, this, &ofxGuiGroup::mousePressed, OF_EVENT_ORDER_BEFORE_APP);
    ofRemoveListener(events.mouseDragged, this, &ofxGuiGroup::mouseDragged, OF_EVENT_ORDER_BEFORE_APP);
    ofRemoveListener(events.mouseReleased, this, &ofxGuiGroup::mouseReleased, OF_EVENT_ORDER_BEFORE_APP);
    ofRemoveListener(events.mouseScrolled, this, &ofxGuiGroup::mouseScrolled, OF_EVENT_ORDER_BEFORE_APP);
    registered_ = false;
}

bool ofxGuiGroup::mousePressed(ofMouseEventArgs& args) {
    // Drops whatever an earlier press left behind if its release never arrived.
    pressed_control_ = nullptr;
    dragging_ = false;
    if (!isGuiDrawing() || !contains(args.x, args.y)) return false;
    if (isOnHeader(args.x, args.y)) {
        setValue(args);
        return true;
    }
    for (auto& control : controls_) {
        if (control->contains(args.x, args.y)) {
            // Set before the press is passed on, so that a setup() run by a listener can clear it;
            // set afterwards, it could point to a destroyed control.
            pressed_control_ = control.get();
            // Last: the control's assignment may run listeners that set this group up again.
            control->mousePressed(args);
            return true;
        }
    }
    return true;
}

void ofxGuiGroup::setValue(ofMouseEventArgs& args) {
    if (minimizeButtonContains(args.x, args.y)) {
        if (minimized_) maximize();
        else minimize();
        return;
    }
    dragging_ = true;
    // The grip point is kept so the panel does not jump to the mouse: with the panel at 100 and a
    // press at 130 the offset is 30, and a drag to 180 puts the panel at 150.
    drag_offset_x_ = args.x - getX();
    drag_offset_y_ = args.y - getY();
}

bool ofxGuiGroup::mouseDragged(ofMouseEventArgs& args) {
    if (!isGuiDrawing()) return false;
    if (dragging_) {
        setPosition(args.x - drag_offset_x_, args.y - drag_offset_y_);
        return true;
    }
    if (pressed_control_ == nullptr) return false;
    pressed_control_->mouseDragged(args);
    return true;
}

bool ofxGuiGroup::mouseReleased(ofMouseEventArgs& args) {
    // Comes before the drawing check, so a header drag also ends when the panel is no longer
    // drawn.
    if (dragging_) {
        dragging_ = false;
        return true;
    }
    ofxBaseGui* released = pressed_control_;
    // Forgotten before the control is called, since its release may assign a value whose listeners
    // set the panel up again.
    pressed_control_ = nullptr;
    if (released == nullptr || !isGuiDrawing()) return false;
    released->mouseReleased(args);
    return true;
}

bool ofxGuiGroup::mouseScrolled(ofMouseEventArgs& args) {
    if (!isGuiDrawing() || !contains(args.x, args.y)) return false;
    for (auto& control : controls_) {
        if (control->contains(args.x, args.y)) {
            control->mouseScrolled(args);
            return true;
        }
    }
    return true;
}

void ofxGuiGroup::render() {
    ofPushStyle();
    // Fills the whole area; header and rows are drawn one pixel inside it, and what stays visible
    // is the border.
    gui_theme::draw_filled_rectangle(gui_theme::panel_border, getX(), getY(), getWidth(), getHeight());
    renderHeader();
    if (!minimized_) {
        // Rows skipped while minimized soon fail takesInput(), so a text entry left open there
        // ignores keys but keeps its text.
        for (auto& control : controls_) control->draw();
    }
    ofPopStyle();
}

void ofxGuiGroup::renderHeader() {
    using namespace gui_theme;
    draw_filled_rectangle(header_background, getX() + 1, getY() + 1, getWidth() - 2, headerHeight() - 2);
    draw_filled_rectangle(header_button, getX() + 2, getY() + 2, minimizeButtonWidth - 4, headerHeight() - 4);
    set_colour(label_text);
    draw_text(minimized_ ? "+" : "-", getX() + 5, getY(), headerHeight());
    draw_text(getName(), getX() + minimizeButtonWidth + text_padding, getY(), headerHeight());
}
