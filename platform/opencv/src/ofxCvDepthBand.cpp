#include "ofxCvDepthBand.h"

#include <algorithm>
#include <cstdint>

namespace {

// One row of the region. The masks are all-ones or all-zeros bytes, so that the loop is
// nothing but loads, compares and stores, which the compiler turns into vector code.
struct BandCut {
    std::uint8_t nearCut;     // near: v <= nearCut ...
    std::uint8_t nearAny;     // ... and only when the level lets any pixel in (0xFF), else 0
    std::uint8_t farCut;      // far: v > farCut ...
    std::uint8_t farEvery;    // ... or every pixel, when the level is below 0 (0xFF), else 0
};

BandCut bandCut(int nearLevel, int farLevel) {
    return {std::uint8_t(std::clamp(nearLevel, 0, 255)), std::uint8_t(nearLevel >= 0 ? 0xFF : 0),
            std::uint8_t(std::clamp(farLevel, 0, 255)), std::uint8_t(farLevel < 0 ? 0xFF : 0)};
}

// ThreadSanitizer's runtime is not up yet when the loader runs a clone's resolver, so a
// thread-sanitized build keeps the one default version.
#ifndef __SANITIZE_THREAD__
__attribute__((target_clones("avx2", "default")))
#endif
void cutRow(const std::uint8_t* levels, int width, BandCut cut, std::uint8_t* __restrict crop,
            std::uint8_t* __restrict nearMask, std::uint8_t* __restrict farMask, std::uint8_t* __restrict band) {
    for (int x = 0; x < width; ++x) {
        const std::uint8_t level = levels[x];
        const std::uint8_t nearBit = std::uint8_t(level <= cut.nearCut ? 0xFF : 0) & cut.nearAny;
        const std::uint8_t farBit = std::uint8_t(level > cut.farCut ? 0xFF : 0) | cut.farEvery;
        crop[x] = level;
        nearMask[x] = nearBit;
        farMask[x] = farBit;
        band[x] = nearBit & farBit;
    }
}

}  // namespace

bool ofxCvCutDepthBand(ofxCvGrayscaleImage& depth, int nearLevel, int farLevel, ofxCvGrayscaleImage& band,
                       ofxCvGrayscaleImage& crop, ofxCvGrayscaleImage& nearMask, ofxCvGrayscaleImage& farMask) {
    const cv::Rect region = depth.regionOfInterest();
    if (!band.takeSizeForOverwrite(region.width, region.height)) return false;
    crop.takeSizeForOverwrite(region.width, region.height);
    nearMask.takeSizeForOverwrite(region.width, region.height);
    farMask.takeSizeForOverwrite(region.width, region.height);

    const cv::Mat levels = depth.pixelsForReading()(region);
    const BandCut cut = bandCut(nearLevel, farLevel);
    for (int y = 0; y < region.height; ++y) {
        cutRow(levels.ptr<std::uint8_t>(y), region.width, cut, crop.cvImage.ptr<std::uint8_t>(y),
               nearMask.cvImage.ptr<std::uint8_t>(y), farMask.cvImage.ptr<std::uint8_t>(y),
               band.cvImage.ptr<std::uint8_t>(y));
    }
    for (ofxCvGrayscaleImage* image : {&band, &crop, &nearMask, &farMask}) image->flagImageChanged();
    return true;
}
