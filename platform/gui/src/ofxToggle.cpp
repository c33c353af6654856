/*
 * A press anywhere in the row flips the parameter, and its listener marks the control for redraw.
 * Nothing is cached here: render() reads the parameter directly, so a change from elsewhere shows
 * at the next draw.
 */
#include "ofxToggle.h"

#include <algorithm>

#include "gui_theme.h"
#include "ofGraphics.h"

ofxToggle::ofxToggle(const ofParameter<bool>& parameter, float width, float height) : parameter_(parameter) {
    setSize(width, height);
    parameter_.addListener(this, &ofxToggle::valueChanged, OF_EVENT_ORDER_AFTER_APP);
}

// The listener refers to this object, so it must go first.
ofxToggle::~ofxToggle() { parameter_.removeListener(this, &ofxToggle::valueChanged, OF_EVENT_ORDER_AFTER_APP); }

bool ofxToggle::mousePressed(ofMouseEventArgs& args) {
    if (!takesInput() || !contains(args.x, args.y)) return false;
    parameter_.set(!parameter_.get());
    return true;
}

void ofxToggle::valueChanged(bool&) { setNeedsRedraw(); }

void ofxToggle::render() {
    using namespace gui_theme;
    draw_filled_rectangle(row_background, getX() + 1, getY() + 1, getWidth() - 2, getHeight() - 2);

    // A row 18 high gets a box of 12 with 3 above and below.
    const float box_size = std::max(getHeight() - 6, 2.0f);
    const float box_x = getX() + text_padding;
    const float box_y = getY() + (getHeight() - box_size) / 2;
    set_colour(label_text);
    ofNoFill();
    ofDrawRectangle(box_x, box_y, box_size, box_size);
    if (parameter_.get()) draw_filled_rectangle(fill, box_x + 2, box_y + 2, box_size - 4, box_size - 4);

    // Set again because a checked box leaves the fill colour active.
    set_colour(label_text);
    draw_text(getName(), box_x + box_size + text_padding, getY(), getHeight());
}

ofParameterGroup ofxToggle::parametersForFile() { return groupHolding(parameter_); }
