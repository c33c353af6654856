#pragma once
// An OpenGL texture for 8-bit grey (1 channel) or RGB (3 channel) pixels. Without a window it
// keeps its size and allocation state but holds no GL object.

#include <cstdint>

class ofTexture {
public:
    ofTexture() = default;
    ~ofTexture();
    ofTexture(const ofTexture&) = delete;
    ofTexture& operator=(const ofTexture&) = delete;
    ofTexture(ofTexture&& other) noexcept;
    ofTexture& operator=(ofTexture&& other) noexcept;

    void allocate(int width, int height, int channels);
    bool isAllocated() const { return allocated_; }
    void clear();

    // Uploads width × height × channels bytes, rows packed top to bottom.
    void loadData(const std::uint8_t* pixels, int width, int height, int channels);

    // Draws the whole texture stretched to the rectangle, multiplied by the current colour.
    // An unallocated texture logs "draw(): texture is not allocated" (module "ofGLRenderer").
    void draw(float x, float y, float width, float height) const;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    int getChannels() const { return channels_; }

private:
    unsigned int id_ = 0;
    int width_ = 0;
    int height_ = 0;
    int channels_ = 0;
    bool allocated_ = false;
};
