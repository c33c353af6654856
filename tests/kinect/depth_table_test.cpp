// The distance-to-grey conversion of whole depth frames, for every 16-bit distance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "ofxKinectDepthTable.h"

namespace {

// The rule itself, written out: no reading is black, near is white, a linear fall between the
// planes, black from the far plane on; a distance above 10000 mm reads as 10000 mm.
int expected_grey(int distance, int near_clip, int far_clip) {
    const int d = std::min(distance, 10000);
    if (d == 0) return 0;
    if (d <= near_clip) return 255;
    if (d >= far_clip) return 0;
    return 255 * (far_clip - d) / (far_clip - near_clip);
}

std::vector<std::uint16_t> every_distance() {
    std::vector<std::uint16_t> distances(65536);
    for (int d = 0; d < 65536; ++d) distances[std::size_t(d)] = std::uint16_t(d);
    return distances;
}

struct Clipping {
    int near_clip, far_clip;
};

void PrintTo(const Clipping& row, std::ostream* out) { *out << row.near_clip << " to " << row.far_clip << " mm"; }

class DepthConversion : public testing::TestWithParam<Clipping> {};

TEST_P(DepthConversion, GivesEveryDistanceItsGreyLevel) {
    const Clipping clipping = GetParam();
    ofxKinectDepthTable table;
    table.build(clipping.near_clip, clipping.far_clip);
    const std::vector<std::uint16_t> distances = every_distance();
    std::vector<std::uint8_t> greys(distances.size());

    table.convert(distances.data(), greys.data(), distances.size());

    for (int d = 0; d < 65536; ++d) {
        const int expected = expected_grey(d, clipping.near_clip, clipping.far_clip);
        ASSERT_EQ(int(greys[std::size_t(d)]), expected) << d << " mm, whole frame";
        ASSERT_EQ(int(table.grey(std::uint16_t(d))), expected) << d << " mm, one distance";
    }
}

INSTANTIATE_TEST_SUITE_P(Planes, DepthConversion,
                         testing::Values(Clipping{500, 4000},  // the application's
                                         Clipping{0, 10000}, Clipping{300, 1500}, Clipping{500, 756},
                                         Clipping{500, 755}, Clipping{1000, 500}, Clipping{-200, 3000},
                                         Clipping{500, 12000}, Clipping{4000, 4000}, Clipping{0, 1}));

// Frames of any length and start convert alike, their last few pixels included.
TEST(DepthConversion, AnyStretchOfAFrameConverts) {
    ofxKinectDepthTable table;
    table.build(500, 4000);
    std::vector<std::uint16_t> distances(640 * 3 + 37);
    for (std::size_t i = 0; i < distances.size(); ++i) distances[i] = std::uint16_t((i * 7919) % 4600);

    for (const std::size_t start : {0, 1, 3, 17}) {
        for (const std::size_t count : {0, 1, 15, 16, 31, 33, 640, 1000}) {
            std::vector<std::uint8_t> greys(count + 1, 0xAB);
            table.convert(distances.data() + start, greys.data(), count);
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(int(greys[i]), expected_grey(distances[start + i], 500, 4000)) << start << "+" << i;
            EXPECT_EQ(greys[count], 0xAB) << "written past the end, start " << start << " count " << count;
        }
    }
}

}  // namespace
