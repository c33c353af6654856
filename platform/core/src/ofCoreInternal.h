#pragma once
// What the runner, the drawing, the textures and the text share inside the core; not part of
// the platform's public face.

namespace of_core_internal {

// Advances the counter behind ofGetFrameNum(); the runner calls it after each shown frame.
void advanceFrameNum();

// Sets up the window coordinates for one frame (origin top-left, y down, one unit per pixel),
// resets the transformation and clears colour and depth to the background colour.
void beginFrame(int width, int height);

// Draws the whole 2D texture stretched over the rectangle, through the current transformation
// and multiplied by the current colour.
void drawTexture(unsigned int texture_id, float x, float y, float width, float height);

// Maps a point through the current transformation into window pixels.
struct WindowPoint {
    float x;
    float y;
};
WindowPoint toWindow(float x, float y);

// Makes the current style's colour the GL colour.
void applyCurrentColor();

// Releases the GL objects that live outside any application object (the text atlas) while the
// window's context is still current.
void releaseSharedGLObjects();

}  // namespace of_core_internal
