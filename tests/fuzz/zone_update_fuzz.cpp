// A depth image and the seven zone parameters, any values at all (negative, huge, a band whose
// far limit lies above its near one), through Zone::update: never a crash or a read outside the
// image (the sanitizers watch that), and the count a real one.
//
// Input: one byte for enable (on unless 0), then offset_x, offset_y, crop_width, crop_height,
// far_threshold and near_threshold as little-endian int32; the bytes after them, repeated,
// fill the 640×480 grey image row by row (black when there are none).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "fuzz_check.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "support/temp_folder.h"
#include "zone.h"

namespace {

using fuzz_support::require;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kMaximumBlobs = 20;
constexpr float kMinimumArea = 10;
constexpr float kMaximumArea = kWidth * kHeight / 2;

struct ZoneInput {
    bool enable = true;
    std::int32_t offset_x = 0, offset_y = 0, crop_width = 0, crop_height = 0, far_threshold = 0, near_threshold = 0;
};

// Takes what the bytes hold, zeros for the rest; returns where the image bytes begin.
std::size_t read_zone_input(const std::uint8_t* data, std::size_t size, ZoneInput& input) {
    std::size_t used = 0;
    if (used < size) input.enable = data[used++] != 0;
    for (std::int32_t* value : {&input.offset_x, &input.offset_y, &input.crop_width, &input.crop_height,
                                &input.far_threshold, &input.near_threshold}) {
        std::uint8_t bytes[4] = {};
        const std::size_t taken = std::min<std::size_t>(4, size - used);
        std::memcpy(bytes, data + used, taken);
        used += taken;
        *value = static_cast<std::int32_t>(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                           std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
    }
    return used;
}

class Harness {
public:
    Harness() {
        ofSetLogLevel(OF_LOG_SILENT);
        ofSetDataPathRoot((temp_.path() / "data").string());  // no zone file there: the defaults
        zone_.setup("change_me", 0, 1);
        depth_.allocate(kWidth, kHeight);
    }

    void run(const std::uint8_t* data, std::size_t size) {
        ZoneInput input;
        const std::size_t image_start = read_zone_input(data, size, input);
        fill_depth(data + image_start, size - image_start);

        zone_.enable = input.enable;
        zone_.offset_x = input.offset_x;
        zone_.offset_y = input.offset_y;
        zone_.crop_width = input.crop_width;
        zone_.crop_height = input.crop_height;
        zone_.far_threshold = input.far_threshold;
        zone_.near_threshold = input.near_threshold;
        const int count_before = zone_.blob_count;

        zone_.update(depth_);

        const ofxCvContourFinder& finder = zone_.contour_finder;
        if (!input.enable) {
            require(zone_.blob_count == count_before, "a disabled zone changed its count");
            return;
        }
        require(zone_.blob_count >= 0 && zone_.blob_count <= kMaximumBlobs, "the count lies outside 0..20");
        require(zone_.blob_count == finder.nBlobs, "the count is not the finder's");
        require(finder.blobs.size() == std::size_t(finder.nBlobs), "the finder holds another number of blobs");

        // The region as the image clamps it: it starts inside and never reaches past the edge.
        const int x = std::clamp(input.offset_x, 0, kWidth - 1);
        const int y = std::clamp(input.offset_y, 0, kHeight - 1);
        const int w = std::clamp(input.crop_width, 0, kWidth - x);
        const int h = std::clamp(input.crop_height, 0, kHeight - y);
        if (w == 0 || h == 0) require(zone_.blob_count == 0, "an empty region counted blobs");
        if (input.far_threshold >= input.near_threshold) require(zone_.blob_count == 0, "an empty band counted blobs");
        for (const ofxCvBlob& blob : finder.blobs) {
            require(blob.area > kMinimumArea && blob.area < kMaximumArea, "a blob's area lies outside the bounds");
            const ofRectangle& box = blob.boundingRect;
            require(box.x >= 0 && box.y >= 0 && box.x + box.width <= w && box.y + box.height <= h,
                    "a blob lies outside the zone's region");
        }
    }

private:
    void fill_depth(const std::uint8_t* bytes, std::size_t count) {
        cv::Mat& image = depth_.getCvImage();
        if (count == 0) {
            image.setTo(0);
        } else {
            std::uint8_t* pixel = image.ptr<std::uint8_t>(0);  // allocated whole: the rows are packed
            const std::size_t total = std::size_t(kWidth) * kHeight;
            std::size_t filled = std::min(count, total);
            std::memcpy(pixel, bytes, filled);
            // The filled part is whole repeats of the bytes, so copying it onward repeats them
            // on, in a few large copies even when the bytes are few.
            while (filled < total) {
                const std::size_t copied = std::min(filled, total - filled);
                std::memcpy(pixel + filled, pixel, copied);
                filled += copied;
            }
        }
        depth_.flagImageChanged();
    }

    test_support::TempFolder temp_;
    Zone zone_;
    ofxCvGrayscaleImage depth_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    harness.run(data, size);
    return 0;
}
