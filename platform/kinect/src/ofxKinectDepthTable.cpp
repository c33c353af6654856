#include "ofxKinectDepthTable.h"

#include <algorithm>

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
}

void ofxKinectDepthTable::convert(const std::uint16_t* distances, std::uint8_t* greys, std::size_t count) const {
    std::transform(distances, distances + count, greys, [this](std::uint16_t distance) { return grey(distance); });
}
