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

    // The grey level of every distance, as grey() gives it.
    void convert(const std::uint16_t* distances, std::uint8_t* greys, std::size_t count) const;

private:
    // The levels between the clipping planes computed rather than looked up, for whole frames:
    // used only when it gives the table's level for every 16-bit distance, which build checks.
    struct Ramp {
        bool exact = false;
        std::uint16_t farClip = 0;  // distances at or beyond it are 0
        std::uint16_t span = 0;     // farClip − nearClip: distances at or within nearClip are 255
        std::uint16_t factor = 0;   // ⌊255 × 2^16 / span⌋
    };

    static Ramp rampFor(int nearClip, int farClip);

    std::array<std::uint8_t, maxDistance + 1> table_{};
    Ramp ramp_;
};
