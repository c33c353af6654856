#include "gui_theme.h"

#include "ofGraphics.h"

namespace gui_theme {

void set_colour(Colour colour) { ofSetColor(colour.r, colour.g, colour.b); }

void draw_filled_rectangle(Colour colour, float x, float y, float width, float height) {
    set_colour(colour);
    ofFill();
    ofDrawRectangle(x, y, width, height);
}

float text_baseline(float row_y, float row_height) {
    // Capitals are a little over half a line high; centre them in the row.
    return row_y + (row_height + 0.55f * ofGetTextLineHeight()) / 2.0f;
}

void draw_text(const std::string& text, float x, float row_y, float row_height) {
    ofDrawBitmapString(text, x, text_baseline(row_y, row_height));
}

void draw_text_right_aligned(const std::string& text, float right_x, float row_y, float row_height) {
    draw_text(text, right_x - ofGetTextWidth(text), row_y, row_height);
}

}  // namespace gui_theme
