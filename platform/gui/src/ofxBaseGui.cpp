/*
 * Shared behaviour of the controls: draw() records the frame number and rebuilds cached drawing
 * data when it was marked stale, then paints. That record later decides whether a control takes
 * input, and moving or resizing marks the cache stale again.
 */
#include "ofxBaseGui.h"

#include "ofSettingsFile.h"

// Starting from the current frame lets a new control count as drawing before its first draw().
ofxBaseGui::ofxBaseGui() : last_drawn_frame_(ofGetFrameNum()) {}

void ofxBaseGui::draw() {
    last_drawn_frame_ = ofGetFrameNum();
    if (needs_redraw_) {
        generateDraw();
        needs_redraw_ = false;
    }
    render();
}

bool ofxBaseGui::isGuiDrawing() const {
    // Unsigned: a frame count that is somehow behind the record reads as far away, not near.
    const std::uint64_t frames_since = ofGetFrameNum() - last_drawn_frame_;
    // Last drawn in frame 10, a control still counts in frame 11 but not in 12.
    return frames_since <= 1;
}

bool ofxBaseGui::takesInput() const {
    // Asks up the chain, so a control in an undrawn parent takes no input.
    return isGuiDrawing() && (parent_ == nullptr || parent_->takesInput());
}

void ofxBaseGui::loadFromFile(const std::string& filename) {
    ofParameterGroup group = parametersForFile();
    ofLoadSettingsFile(group, filename);
}

void ofxBaseGui::saveToFile(const std::string& filename) {
    ofSaveSettingsFile(parametersForFile(), filename);
}

void ofxBaseGui::setPosition(float x, float y) {
    x_ = x;
    y_ = y;
    setNeedsRedraw();
}

void ofxBaseGui::setSize(float width, float height) {
    width_ = width;
    height_ = height;
    setNeedsRedraw();
}

bool ofxBaseGui::contains(float x, float y) const {
    return x >= x_ && x < x_ + width_ && y >= y_ && y < y_ + height_;
}

bool ofxBaseGui::isOnHeader(float x, float y) const {
    return parent_ != nullptr && parent_->isOnHeader(x, y);
}

ofParameterGroup ofxBaseGui::groupHolding(ofAbstractParameter& parameter) {
    ofParameterGroup group;
    group.add(parameter);
    return group;
}
