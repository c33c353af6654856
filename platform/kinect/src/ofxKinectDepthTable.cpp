#include "ofxKinectDepthTable.h"

#include <algorithm>

namespace {

// ⌊255 × x / span⌋ for x = farClip − distance kept within 0 … span, so that distances beyond
// farClip give 0 and those within nearClip 255. Counting from 1 mm down makes a distance of 0
// (no reading) wrap to the farthest one, and so give 0 too. The high half of a 16-bit product
// estimates the level at most one short; the remainder 255 × x − level × span, below 2 × span
// and so exact in 16 bits, says when. Every step is branch-free and 16 bits wide, so a loop
// over it becomes vector code with sixteen pixels to a step.
inline std::uint8_t rampLevel(std::uint16_t distance, std::uint16_t farClip, std::uint16_t span,
                              std::uint16_t factor) {
    const auto fromOne = std::uint16_t(distance - 1);
    const auto farFromOne = std::uint16_t(farClip - 1);
    const auto x = std::min(std::uint16_t(fromOne < farFromOne ? farFromOne - fromOne : 0), span);
    const auto estimate = std::uint16_t((std::uint32_t(x) * factor) >> 16);
    const auto remainder = std::uint16_t(std::uint16_t(x * 255u) - std::uint16_t(estimate * span));
    return std::uint8_t(estimate + (remainder >= span ? 1 : 0));
}

// ThreadSanitizer's runtime is not up yet when the loader runs a clone's resolver, so a
// thread-sanitized build keeps the one default version.
#ifndef __SANITIZE_THREAD__
__attribute__((target_clones("avx2", "default")))
#endif
void convertOverRamp(const std::uint16_t* __restrict distances, std::uint8_t* __restrict greys, std::size_t count,
                     std::uint16_t farClip, std::uint16_t span, std::uint16_t factor) {
    for (std::size_t i = 0; i < count; ++i) greys[i] = rampLevel(distances[i], farClip, span, factor);
}

}  // namespace

void ofxKinectDepthTable::build(int nearClip, int farClip) {
    for (int distance = 0; distance <= maxDistance; ++distance) {
        int level = 0;
        if (distance == 0) {
            level = 0;  // no reading
        } else if (distance <= nearClip) {
            level = 255;
        } else if (distance >= farClip) {
            level = 0;
        } else {
            // Whole numbers throughout, so the integer part is exact at every step.
            level = 255 * (farClip - distance) / (farClip - nearClip);
        }
        table_[std::size_t(distance)] = std::uint8_t(level);
    }

    ramp_ = rampFor(nearClip, farClip);
    for (int distance = 0; distance <= 0xFFFF && ramp_.exact; ++distance) {
        const std::uint8_t level = rampLevel(std::uint16_t(distance), ramp_.farClip, ramp_.span, ramp_.factor);
        if (level != grey(std::uint16_t(distance))) ramp_.exact = false;
    }
}

ofxKinectDepthTable::Ramp ofxKinectDepthTable::rampFor(int nearClip, int farClip) {
    // Clipping planes the ramp cannot express keep to the table: a plane before 0 or beyond
    // the farthest distance, or planes fewer than 256 mm apart, whose factor would not fit 16
    // bits.
    Ramp ramp;
    const long long span = static_cast<long long>(farClip) - nearClip;
    if (nearClip < 0 || farClip > maxDistance || span < 256) return ramp;
    ramp.farClip = std::uint16_t(farClip);
    ramp.span = std::uint16_t(span);
    ramp.factor = std::uint16_t((255u << 16) / std::uint32_t(span));
    ramp.exact = true;
    return ramp;
}

void ofxKinectDepthTable::convert(const std::uint16_t* distances, std::uint8_t* greys, std::size_t count) const {
    if (ramp_.exact) {
        convertOverRamp(distances, greys, count, ramp_.farClip, ramp_.span, ramp_.factor);
        return;
    }
    std::transform(distances, distances + count, greys, [this](std::uint16_t distance) { return grey(distance); });
}
