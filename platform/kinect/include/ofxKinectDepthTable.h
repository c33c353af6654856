#pragma once
// Distance in whole millimetres to the grey level of the 8-bit depth image: near is white, a
// pixel without a reading is black, and everything between the clipping planes falls linearly.

#include <array>
#include <cstddef>
#include <cstdint>

class ofxKinectDepthTable {
public:
    // The farthest distance the depth stream reports; anything above reads as this.
    static constexpr int maxDistance = 10000;

    // 0 → 0; 1 to nearClip → 255; nearClip to farClip → ⌊255 × (farClip − d) / (farClip − nearClip)⌋;
    // farClip and beyond → 0.
    void build(int nearClip, int farClip);

    std::uint8_t grey(std::uint16_t distance) const {
        return table_[distance < maxDistance ? distance : maxDistance];
    }

    // One look-up per pixel.
    void convert(const std::uint16_t* distances, std::uint8_t* greys, std::size_t count) const;

private:
    std::array<std::uint8_t, maxDistance + 1> table_{};
};
