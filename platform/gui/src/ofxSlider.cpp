/*
 * Turns mouse positions and wheel steps into parameter values. Setting the parameter calls
 * valueChanged(), which marks the slider stale, and the next draw() rebuilds the cached value text
 * before painting. dragging_ ties motion and release to a press that began on the slider. The
 * number entry works on the same parameter in the same place; while it is open it replaces the
 * slider's picture, and presses and the wheel leave the value alone.
 */
#include "ofxSlider.h"

#include <algorithm>
#include <cmath>

#include "gui_theme.h"
#include "ofGraphics.h"

namespace {

// Within [lowest, highest] without relying on lowest <= highest: a range set backwards ends
// at highest.
double kept_within(double value, double lowest, double highest) { return std::min(std::max(value, lowest), highest); }

}  // namespace

template <class Type>
ofxSlider<Type>::ofxSlider(const ofParameter<Type>& parameter, float width, float height)
    : parameter_(parameter), number_entry_(parameter, width, height) {
    setSize(width, height);
    // Through this link the entry takes input only while the slider does, and its header test
    // reaches the panel.
    number_entry_.setParent(this);
    number_entry_.setShownOnlyWhileEditing(true);
    parameter_.addListener(this, &ofxSlider::valueChanged, OF_EVENT_ORDER_AFTER_APP);
}

template <class Type>
ofxSlider<Type>::~ofxSlider() {
    parameter_.removeListener(this, &ofxSlider::valueChanged, OF_EVENT_ORDER_AFTER_APP);
}

template <class Type>
void ofxSlider<Type>::setPosition(float x, float y) {
    ofxBaseGui::setPosition(x, y);
    // The entry does its own hit tests and drawing, so it needs the new position too.
    number_entry_.setPosition(x, y);
}

template <class Type>
bool ofxSlider<Type>::mousePressed(ofMouseEventArgs& args) {
    if (!takesInput() || !contains(args.x, args.y)) return false;
    if (args.button == OF_MOUSE_BUTTON_RIGHT) {
        // Ends a drag in progress, so that further motion does not change the value beneath the
        // open entry.
        dragging_ = false;
        number_entry_.startEditing();
        return true;
    }
    if (number_entry_.isEditing()) return true;
    dragging_ = true;
    parameter_.set(valueAt(args.x));
    return true;
}

template <class Type>
bool ofxSlider<Type>::mouseDragged(ofMouseEventArgs& args) {
    if (!dragging_ || !takesInput()) return false;
    parameter_.set(valueAt(args.x));
    return true;
}

template <class Type>
bool ofxSlider<Type>::mouseReleased(ofMouseEventArgs& args) {
    if (!dragging_) return false;
    // Cleared before the input check, so a slider that is no longer drawn does not stay in a drag.
    dragging_ = false;
    if (!takesInput()) return false;
    parameter_.set(valueAt(args.x));
    return true;
}

template <class Type>
bool ofxSlider<Type>::mouseScrolled(ofMouseEventArgs& args) {
    if (!takesInput() || !contains(args.x, args.y)) return false;
    if (args.scrollY == 0 || number_entry_.isEditing()) return true;
    // Summed as double, so a step at the type's limit cannot overflow before it is brought into
    // range. The fraction is dropped: from 5, a scroll of 1.5 gives 6 and one of -1.5 gives 3.
    const double moved = std::trunc(static_cast<double>(parameter_.get()) + args.scrollY);
    parameter_.set(static_cast<Type>(kept_within(moved, getMin(), getMax())));
    return true;
}

template <class Type>
Type ofxSlider<Type>::valueAt(float mouse_x) const {
    const double lowest = getMin();
    const double highest = getMax();
    // Without a width there is nothing to map, and the division below would be by zero.
    if (getWidth() <= 0) return static_cast<Type>(lowest);
    // Multiplied before dividing, so that a pixel that maps onto a whole number gives it exactly.
    const double offset = std::clamp(static_cast<double>(mouse_x) - getX(), 0.0, static_cast<double>(getWidth()));
    // For a range of 0 to 10 over a width of 200, an offset of 50 gives 2.5 and so 2. Only the
    // full offset of 200 gives 10, which a drag to or past the right edge reaches.
    const double value = lowest + offset * (highest - lowest) / getWidth();
    return static_cast<Type>(std::trunc(kept_within(value, lowest, highest)));
}

template <class Type>
float ofxSlider<Type>::fillFraction() const {
    const double lowest = getMin();
    const double highest = getMax();
    const double value = parameter_.get();
    // An empty or backward range has no usable span to divide by, so the bar is either full or
    // empty.
    if (highest <= lowest) return value >= highest ? 1.0f : 0.0f;
    // Clamped because the parameter may hold a value outside its range.
    return static_cast<float>(std::clamp((value - lowest) / (highest - lowest), 0.0, 1.0));
}

template <class Type>
void ofxSlider<Type>::valueChanged(Type&) { setNeedsRedraw(); }

// Runs only after a change has marked the slider, so the text is not formatted anew in each frame.
template <class Type>
void ofxSlider<Type>::generateDraw() { value_text_ = ofToString(parameter_.get()); }

template <class Type>
void ofxSlider<Type>::render() {
    using namespace gui_theme;
    if (!number_entry_.isEditing()) {
        draw_filled_rectangle(row_background, getX() + 1, getY() + 1, getWidth() - 2, getHeight() - 2);
        draw_filled_rectangle(fill, getX() + 1, getY() + 1, (getWidth() - 2) * fillFraction(), getHeight() - 2);
        set_colour(label_text);
        draw_text(getName(), getX() + text_padding, getY(), getHeight());
        set_colour(value_text);
        draw_text_right_aligned(value_text_, getX() + getWidth() - text_padding, getY(), getHeight());
    }
    // Drawn in every frame so that it takes keys as soon as it opens; it shows only while open.
    number_entry_.draw();
}

template <class Type>
ofParameterGroup ofxSlider<Type>::parametersForFile() {
    return groupHolding(parameter_);
}

template class ofxSlider<int>;
