/*
 * Owns a resizable block of bytes together with the width, height and channel count that describe
 * it. Sizing goes through allocate(), which keeps the block's length equal to the product of the
 * three: 4 by 2 with 3 channels gives 24 bytes.
 */
#pragma once
// 8-bit pixels, rows packed top to bottom, channels interleaved.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class ofPixels {
public:
    ofPixels() = default;

    void allocate(int width, int height, int channels) {
        width_ = width > 0 ? width : 0;
        height_ = height > 0 ? height : 0;
        channels_ = channels > 0 ? channels : 0;
        // Widening before the multiplication keeps large sizes from overflowing int. Old content
        // is lost, even at an unchanged size.
        data_.assign(std::size_t(width_) * height_ * channels_, 0);
    }
    void setFromPixels(const std::uint8_t* pixels, int width, int height, int channels) {
        allocate(width, height, channels);
        // The source must hold width × height × channels bytes; null leaves the zeros from
        // allocate().
        if (pixels != nullptr) data_.assign(pixels, pixels + data_.size());
    }
    void clear() { allocate(0, 0, 0); }
    void set(std::uint8_t value) { std::fill(data_.begin(), data_.end(), value); }

    bool isAllocated() const { return !data_.empty(); }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    int getNumChannels() const { return channels_; }
    std::size_t size() const { return data_.size(); }
    std::size_t getTotalBytes() const { return data_.size(); }

    std::uint8_t* getData() { return data_.data(); }
    const std::uint8_t* getData() const { return data_.data(); }
    std::uint8_t& operator[](std::size_t index) { return data_[index]; }
    const std::uint8_t& operator[](std::size_t index) const { return data_[index]; }

    bool operator==(const ofPixels&) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    int channels_ = 0;
    std::vector<std::uint8_t> data_;
};
