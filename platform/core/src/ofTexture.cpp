/*
 * Keeps one OpenGL texture together with its size and channel count, and frees it when the owner
 * is destroyed, moved onto or reallocated. Without a window the size is still recorded and the
 * texture counts as allocated, but its id stays 0, so uploads and drawing quietly do nothing.
 * Uploading pixels allocates on demand, and every allocation starts by clearing the old state.
 */
#include "ofTexture.h"

#include <GL/glew.h>

#include <utility>
#include <vector>

#include "ofAppRunner.h"
#include "ofCoreInternal.h"
#include "ofLog.h"

namespace {

GLenum pixel_format(int channels) {
    switch (channels) {
        case 1: return GL_LUMINANCE;
        case 4: return GL_RGBA;
        // Only 3 gets here, since allocate() turns away other counts first.
        default: return GL_RGB;
    }
}

bool supported_channels(int channels) { return channels == 1 || channels == 3 || channels == 4; }

}  // namespace

ofTexture::~ofTexture() { clear(); }

// The source is left with id 0, so its destructor deletes nothing and the texture has one owner.
ofTexture::ofTexture(ofTexture&& other) noexcept
    : id_(std::exchange(other.id_, 0)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      channels_(std::exchange(other.channels_, 0)),
      allocated_(std::exchange(other.allocated_, false)) {}

ofTexture& ofTexture::operator=(ofTexture&& other) noexcept {
    if (this == &other) return *this;
    // Frees the texture held so far, which would leak once id_ is overwritten.
    clear();
    id_ = std::exchange(other.id_, 0);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    channels_ = std::exchange(other.channels_, 0);
    allocated_ = std::exchange(other.allocated_, false);
    return *this;
}

void ofTexture::allocate(int width, int height, int channels) {
    // Runs before the check, so a refused request also loses the previous texture.
    clear();
    if (width <= 0 || height <= 0 || !supported_channels(channels)) {
        ofLogError("ofTexture") << "allocate(): cannot allocate " << width << "x" << height << " with "
                                << channels << " channels";
        return;
    }
    width_ = width;
    height_ = height;
    channels_ = channels;
    allocated_ = true;
    if (!ofHasWindow()) return;

    GLuint id = 0;
    glGenTextures(1, &id);
    id_ = id;
    glBindTexture(GL_TEXTURE_2D, id_);
    // The default minifying filter needs mipmaps; with only level 0 uploaded, the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Start black rather than with whatever the driver hands out.
    const std::vector<std::uint8_t> black(std::size_t(width) * height * channels, 0);
    const GLenum format = pixel_format(channels);
    // Rows are tightly packed: 3 RGB pixels take 9 bytes, which the default alignment of 4 would
    // read as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, black.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ofTexture::clear() {
    // Without a window the context that owned the object is gone with it.
    if (id_ != 0 && ofHasWindow()) {
        const GLuint id = id_;
        glDeleteTextures(1, &id);
    }
    id_ = 0;
    width_ = height_ = channels_ = 0;
    allocated_ = false;
}

void ofTexture::loadData(const std::uint8_t* pixels, int width, int height, int channels) {
    if (pixels == nullptr) return;
    // A matching size reuses the texture object; any difference replaces it.
    if (!allocated_ || width != width_ || height != height_ || channels != channels_) {
        allocate(width, height, channels);
        if (!allocated_) return;
    }
    // Allocated without a window, so there is no object to upload into.
    if (id_ == 0) return;
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, pixel_format(channels), GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ofTexture::draw(float x, float y, float width, float height) const {
    if (!allocated_) {
        ofLogWarning("ofGLRenderer") << "draw(): texture is not allocated";
        return;
    }
    if (id_ == 0 || !ofHasWindow()) return;
    of_core_internal::drawTexture(id_, x, y, width, height);
}
