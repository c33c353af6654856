/*
 * Draws rectangles, lines, shapes and textures through fixed-function OpenGL, using one
 * process-wide state of style, transformation and open shape. Setters only change that state.
 * Drawing calls map points to window pixels on the CPU, send the colour and then emit vertices, so
 * the GL matrices stay as beginFrame set them. beginFrame has to run before the drawing of each
 * frame. Nothing here takes a lock, so the calls belong on one thread.
 */
#include "ofGraphics.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "ofAppRunner.h"
#include "ofCoreInternal.h"
#include "ofLog.h"

namespace {

struct Color {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Saved and restored as a whole by ofPushStyle and ofPopStyle, the background colour included.
struct Style {
    Color color;
    Color background{0, 0, 0, 255};
    bool fill = true;
    float line_width = 1;
};

// Translation and scale only: the window coordinates are orthographic, so depth moves nothing
// on screen and is not kept.
struct Transform {
    // A window coordinate is scale * local + offset, worked out separately for each axis.
    float scale_x = 1, scale_y = 1;
    float offset_x = 0, offset_y = 0;
};

struct Renderer {
    Style style;
    std::vector<Style> style_stack;
    Transform transform;
    std::vector<Transform> matrix_stack;
    // Points of the shape being built, already in window pixels.
    std::vector<of_core_internal::WindowPoint> shape;
};

Renderer& renderer() {
    static Renderer state;
    return state;
}

// Clamps before narrowing: 300 becomes 255, where a bare conversion would wrap it to 44.
std::uint8_t channel(int value) { return std::uint8_t(std::clamp(value, 0, 255)); }

Color make_color(int r, int g, int b, int a) { return {channel(r), channel(g), channel(b), channel(a)}; }

void clear_to_background() {
    const Color& background = renderer().style.background;
    glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, background.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A 1-pixel line along integer window coordinates would fall between two pixel rows; moving it
// to the pixel centres makes it cover exactly the pixels with those coordinates.
void emit_line_vertex(of_core_internal::WindowPoint point) { glVertex2f(point.x + 0.5f, point.y + 0.5f); }

// Has to run before glBegin, since the line width cannot change inside a primitive. The width is
// in window pixels, so ofScale does not thicken lines.
void prepare_lines() {
    of_core_internal::applyCurrentColor();
    glLineWidth(renderer().style.line_width);
}

}  // namespace

namespace of_core_internal {

WindowPoint toWindow(float x, float y) {
    const Transform& t = renderer().transform;
    return {t.scale_x * x + t.offset_x, t.scale_y * y + t.offset_y};
}

// Sent just before drawing, which lets ofSetColor work without a window.
void applyCurrentColor() {
    const Color& c = renderer().style.color;
    glColor4ub(c.r, c.g, c.b, c.a);
}

void beginFrame(int width, int height) {
    Renderer& state = renderer();
    // A push left without its pop cannot leak into the next frame. The style and its stack are not
    // reset, so colours and line width carry over.
    state.transform = {};
    state.matrix_stack.clear();
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing the height as the bottom and 0 as the top turns GL's upward y axis downward.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    clear_to_background();
}

void drawTexture(unsigned int texture_id, float x, float y, float width, float height) {
    const WindowPoint top_left = toWindow(x, y);
    const WindowPoint bottom_right = toWindow(x + width, y + height);
    applyCurrentColor();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_id);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(top_left.x, top_left.y);
    glTexCoord2f(1, 0);
    glVertex2f(bottom_right.x, top_left.y);
    glTexCoord2f(1, 1);
    glVertex2f(bottom_right.x, bottom_right.y);
    glTexCoord2f(0, 1);
    glVertex2f(top_left.x, bottom_right.y);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

}  // namespace of_core_internal

void ofBackground(int r, int g, int b, int a) {
    renderer().style.background = make_color(r, g, b, a);
    // Clears at once, wiping whatever this frame has drawn so far. Without a window the colour is
    // only stored, and beginFrame uses it later.
    if (ofHasWindow()) clear_to_background();
}

void ofBackground(int grey) { ofBackground(grey, grey, grey, 255); }

void ofSetColor(int r, int g, int b) { ofSetColor(r, g, b, 255); }

void ofSetColor(int r, int g, int b, int a) { renderer().style.color = make_color(r, g, b, a); }

void ofSetColor(int grey) { ofSetColor(grey, grey, grey, 255); }

void ofFill() { renderer().style.fill = true; }

void ofNoFill() { renderer().style.fill = false; }

bool ofGetFill() { return renderer().style.fill; }

void ofSetLineWidth(float width) { renderer().style.line_width = width; }

void ofDrawRectangle(float x, float y, float width, float height) {
    if (!ofHasWindow()) return;
    const auto corner_a = of_core_internal::toWindow(x, y);
    // A negative size or scale can swap the corners, so they are sorted below: x = 10 with width
    // -4 gives left 6 and right 10.
    const auto corner_b = of_core_internal::toWindow(x + width, y + height);
    const float left = std::min(corner_a.x, corner_b.x), right = std::max(corner_a.x, corner_b.x);
    const float top = std::min(corner_a.y, corner_b.y), bottom = std::max(corner_a.y, corner_b.y);
    if (renderer().style.fill) {
        of_core_internal::applyCurrentColor();
        glBegin(GL_QUADS);
        glVertex2f(left, top);
        glVertex2f(right, top);
        glVertex2f(right, bottom);
        glVertex2f(left, bottom);
        glEnd();
        return;
    }
    // The outline covers the outermost pixels of the area a filled rectangle covers: columns
    // left and right - 1, rows top and bottom - 1. A side shorter than a pixel collapses to a line.
    const float last_column = std::max(left, right - 1);
    // With top 20 and height 5 the bottom is 25 and the last row 24. With height 0.5 the candidate
    // 19.5 lies above the top, so 20 is used.
    const float last_row = std::max(top, bottom - 1);
    prepare_lines();
    glBegin(GL_LINE_LOOP);
    emit_line_vertex({left, top});
    emit_line_vertex({last_column, top});
    emit_line_vertex({last_column, last_row});
    emit_line_vertex({left, last_row});
    glEnd();
}

void ofDrawLine(float x1, float y1, float x2, float y2) {
    if (!ofHasWindow()) return;
    prepare_lines();
    glBegin(GL_LINES);
    emit_line_vertex(of_core_internal::toWindow(x1, y1));
    emit_line_vertex(of_core_internal::toWindow(x2, y2));
    glEnd();
}

void ofBeginShape() { renderer().shape.clear(); }

// Mapped at the time of the call, so a later ofTranslate or ofScale moves only the vertices that
// follow.
void ofVertex(float x, float y) { renderer().shape.push_back(of_core_internal::toWindow(x, y)); }

void ofEndShape(bool close) {
    std::vector<of_core_internal::WindowPoint> shape;
    // Taking the points out first leaves the shared list empty even when the function returns
    // early without a window.
    shape.swap(renderer().shape);
    if (!ofHasWindow() || shape.empty()) return;
    prepare_lines();
    // A line loop joins the last point to the first, and a strip leaves the ends open. The fill
    // setting plays no part here.
    glBegin(close ? GL_LINE_LOOP : GL_LINE_STRIP);
    for (const auto& point : shape) emit_line_vertex(point);
    glEnd();
}

void ofPushMatrix() { renderer().matrix_stack.push_back(renderer().transform); }

void ofPopMatrix() {
    Renderer& state = renderer();
    if (state.matrix_stack.empty()) {
        ofLogWarning("ofGLRenderer") << "ofPopMatrix(): nothing to pop";
        return;
    }
    state.transform = state.matrix_stack.back();
    state.matrix_stack.pop_back();
}

void ofTranslate(float x, float y, float /*z*/) {
    Transform& t = renderer().transform;
    // The distance is in local units, so it grows with the current scale: after ofScale(2, 2), a
    // move of 10 shifts the origin by 20 pixels.
    t.offset_x += t.scale_x * x;
    t.offset_y += t.scale_y * y;
}

void ofScale(float x, float y, float /*z*/) {
    Transform& t = renderer().transform;
    // The offset stays, so scaling happens around the current origin. With offset 20 and scale 3,
    // local 1 lands on 23.
    t.scale_x *= x;
    t.scale_y *= y;
}

void ofPushStyle() { renderer().style_stack.push_back(renderer().style); }

void ofPopStyle() {
    Renderer& state = renderer();
    // An unmatched pop leaves the current style as it is and only logs a warning.
    if (state.style_stack.empty()) {
        ofLogWarning("ofGLRenderer") << "ofPopStyle(): nothing to pop";
        return;
    }
    state.style = state.style_stack.back();
    state.style_stack.pop_back();
}
