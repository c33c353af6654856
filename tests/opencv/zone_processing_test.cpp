// What a zone counts: each row is a synthetic depth frame run through one zone's processing.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "synthetic_frame.h"
#include "zone_pipeline.h"

namespace {

using test_support::LogCapture;
using test_support::LogLine;

// Left half of the 640 x 480 frame. Filled entirely with in-band levels it still counts as one
// blob: 317 * 477 = 151209, just under the pipeline's maximum of 640 * 480 / 2 = 153600.
constexpr ZoneRect kDefaultRect{0, 0, 320, 480};
// Near comes first, then far: levels 71 to 230 are kept.
constexpr ZoneBand kDefaultBand{230, 70};
constexpr int kInBand = 150;

// One run of the pipeline: a frame painted from background and rectangles, the zone's region and
// band, and what must come out. The name becomes part of the test's name, so it has to be unique
// and hold only letters, digits and underscores.
struct ZoneCase {
    std::string name;
    int background;
    std::vector<FilledRect> painted;
    ZoneRect rect;
    ZoneBand band;
    int mask_width, mask_height;  // the region's size, or the mask's previous size when refused
    int blob_count;
    float largest_area;  // 0 when nothing is counted
    bool region_refused = false;
};

void PrintTo(const ZoneCase& row, std::ostream* out) { *out << row.name; }

// A 20 x 20 square with a 10 x 10 hole of level 0, painted second so that it overwrites the
// middle. Only the outer outline may count, with area 19 * 19 = 361.
std::vector<FilledRect> ring() { return {{100, 100, 20, 20, kInBand}, {105, 105, 10, 10, 0}}; }

// Areas must exceed 10, and at most 20 blobs are kept. Since the outermost pixels count as
// background, an all-band region w x h encloses (w - 3)(h - 3): four columns by 480 give 1 * 477,
// three columns give 0, and the whole frame gives 637 * 477 = 303849, above the maximum. Offsets
// clamp to the last column or row, so x = 640 leaves one column, and x = 500 leaves 640 - 500 =
// 140. With far at -1 even level 0 is in the band, so an empty frame becomes one large blob.
const ZoneCase kCases[] = {
    // Areas of filled rectangles away from the region's edge: a × b pixels enclose (a−1)(b−1).
    {"filled_4x4_area_9_not_counted", 0, {{100, 100, 4, 4, kInBand}}, kDefaultRect, kDefaultBand, 320, 480, 0, 0},
    {"filled_6x3_area_10_not_counted", 0, {{100, 100, 6, 3, kInBand}}, kDefaultRect, kDefaultBand, 320, 480, 0, 0},
    {"filled_5x4_area_12_counted", 0, {{100, 100, 5, 4, kInBand}}, kDefaultRect, kDefaultBand, 320, 480, 1, 12},
    {"ring_counted_once_with_outer_area", 0, ring(), kDefaultRect, kDefaultBand, 320, 480, 1, 19 * 19},
    {"twenty_five_blobs_give_twenty", 0, grid_of_squares(20, 20, 5, 5, 6, 12, kInBand), kDefaultRect, kDefaultBand,
     320, 480, 20, 25},
    {"blob_outside_region_not_counted", 0, {{400, 100, 5, 4, kInBand}}, kDefaultRect, kDefaultBand, 320, 480, 0, 0},

    // The region's edge counts as background.
    {"region_three_wide_gives_none", kInBand, {}, {100, 0, 3, 480}, kDefaultBand, 3, 480, 0, 0},
    {"region_three_high_gives_none", kInBand, {}, {0, 100, 320, 3}, kDefaultBand, 320, 3, 0, 0},
    {"region_four_wide_all_band_leaves_thin_blob", kInBand, {}, {100, 0, 4, 480}, kDefaultBand, 4, 480, 1, 477},
    {"all_band_default_region_one_blob", kInBand, {}, kDefaultRect, kDefaultBand, 320, 480, 1, 317 * 477},
    {"all_band_whole_frame_too_large", kInBand, {}, {0, 0, 640, 480}, kDefaultBand, 640, 480, 0, 0},

    // The rectangle clamped to the frame.
    {"offset_x_500_leaves_140_columns", 0, {{600, 100, 5, 4, kInBand}}, {500, 0, 320, 480}, kDefaultBand, 140, 480,
     1, 12},
    {"offset_x_640_leaves_last_column", kInBand, {}, {640, 0, 320, 480}, kDefaultBand, 1, 480, 0, 0},
    {"offset_y_480_leaves_last_row", kInBand, {}, {0, 480, 320, 480}, kDefaultBand, 320, 1, 0, 0},
    {"negative_offsets_count_as_zero", 0, {{2, 2, 5, 4, kInBand}}, {-20, -5, 320, 480}, kDefaultBand, 320, 480, 1,
     12},
    {"width_past_frame_clamped", 0, {{630, 470, 5, 4, kInBand}}, {10, 10, 700, 700}, kDefaultBand, 630, 470, 1, 12},
    {"zero_width_refused_mask_kept", kInBand, {}, {0, 0, 0, 480}, kDefaultBand, 640, 480, 0, 0, true},
    {"negative_width_refused_mask_kept", kInBand, {}, {0, 0, -5, 480}, kDefaultBand, 640, 480, 0, 0, true},
    {"negative_height_refused_mask_kept", kInBand, {}, {0, 0, 320, -1}, kDefaultBand, 640, 480, 0, 0, true},

    // The band keeps far < v <= near.
    {"level_equal_to_far_outside", 0, {{100, 100, 5, 4, 70}}, kDefaultRect, kDefaultBand, 320, 480, 0, 0},
    {"level_just_above_far_inside", 0, {{100, 100, 5, 4, 71}}, kDefaultRect, kDefaultBand, 320, 480, 1, 12},
    {"level_equal_to_near_inside", 0, {{100, 100, 5, 4, 230}}, kDefaultRect, kDefaultBand, 320, 480, 1, 12},
    {"level_just_above_near_outside", 0, {{100, 100, 5, 4, 231}}, kDefaultRect, kDefaultBand, 320, 480, 0, 0},
    {"far_equal_to_near_keeps_nothing", 0, {{100, 100, 5, 4, 150}}, kDefaultRect, {150, 150}, 320, 480, 0, 0},
    {"far_above_near_keeps_nothing", kInBand, {}, kDefaultRect, {100, 200}, 320, 480, 0, 0},
    {"near_255_far_0_keeps_every_reading", 0, {{100, 100, 5, 4, 255}, {200, 200, 5, 4, 1}}, kDefaultRect, {255, 0},
     320, 480, 2, 12},

    // Levels outside 0..255, as only a settings file can give them.
    {"far_minus_1_lets_no_reading_in", 0, {}, kDefaultRect, {230, -1}, 320, 480, 1, 317 * 477},
    {"near_minus_1_keeps_nothing", 0, {}, kDefaultRect, {-1, -100}, 320, 480, 0, 0},
    {"near_300_keeps_255", 0, {{100, 100, 5, 4, 255}}, kDefaultRect, {300, 70}, 320, 480, 1, 12},
    {"far_255_keeps_nothing", 255, {}, kDefaultRect, {255, 255}, 320, 480, 0, 0},
    {"far_300_keeps_nothing", 255, {}, kDefaultRect, {300, 300}, 320, 480, 0, 0},
};

class ZoneProcessing : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(ZoneProcessing, CountsBlobsInTheBand) {
    const ZoneCase& row = GetParam();
    const ofxCvGrayscaleImage frame = make_frame(row.background, row.painted);
    ZoneImages zone;
    // Created after the frame and the zone's images, so the log lines of their first allocation
    // are not collected.
    LogCapture logs;

    const int count = run_zone_pipeline(frame, row.rect, row.band, zone);

    EXPECT_EQ(count, row.blob_count);
    EXPECT_EQ(zone.contour_finder.nBlobs, row.blob_count);
    // An ASSERT, because front() below must not be called on an empty vector if the count is
    // wrong.
    ASSERT_EQ(zone.contour_finder.blobs.size(), std::size_t(row.blob_count));
    if (row.blob_count > 0) {
        // In the rows with more than one blob all areas are equal (25 or 12), so the order of the
        // blobs does not decide the result.
        EXPECT_FLOAT_EQ(zone.contour_finder.blobs.front().area, row.largest_area);
    }
    EXPECT_EQ(zone.mask_image.getWidth(), row.mask_width);
    EXPECT_EQ(zone.mask_image.getHeight(), row.mask_height);

    // Logged once for a refused region, not four times: only the mask is assigned the empty
    // region, and the other three images then take the mask's pixels, which kept their 640 x 480
    // size.
    const LogLine refusal{OF_LOG_ERROR, "ofxCvGrayscaleImage", "setFromPixels(): width and height are zero"};
    const std::vector<LogLine> lines = logs.lines();
    const auto refusals = std::count(lines.begin(), lines.end(), refusal);
    EXPECT_EQ(refusals, row.region_refused ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoneProcessing, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) { return info.param.name; });

// Checks pixels instead of counts, with both limits and their neighbours side by side in one row
// 16 pixels wide. The crop keeps the depth levels while the mask turns 70 | 71 | 230 | 231 into 0
// | 255 | 255 | 0.
TEST(ZoneProcessing, MaskHoldsTheBandAndCropTheDepth) {
    const ofxCvGrayscaleImage frame =
        make_frame(0, {{10, 10, 4, 1, 70}, {14, 10, 4, 1, 71}, {18, 10, 4, 1, 230}, {22, 10, 4, 1, 231}});
    ZoneImages zone;
    run_zone_pipeline(frame, {10, 10, 16, 1}, kDefaultBand, zone);

    auto bytes = [](ofxCvGrayscaleImage& image) {
        const ofPixels& pixels = image.getPixels();
        // Widened to int so that a failure prints numbers instead of characters.
        return std::vector<int>(pixels.getData(), pixels.getData() + pixels.size());
    };
    auto blocks = [](int a, int b, int c, int d) {
        std::vector<int> row;
        // Each level four times, matching the 4 x 1 rectangles painted above.
        for (int level : {a, b, c, d}) row.insert(row.end(), 4, level);
        return row;
    };
    EXPECT_EQ(bytes(zone.depth_crop), blocks(70, 71, 230, 231));
    EXPECT_EQ(bytes(zone.mask_image), blocks(0, 255, 255, 0));
}

// Each image that changes size says so once, with its previous size; a region that keeps its
// size says nothing, wherever it lies.
TEST(ZoneProcessing, LogsFourReallocationPairsPerSizeChange) {
    struct Step {
        ZoneRect rect;
        // The size left by the step before, which is the one the log line names.
        const char* previous_size;  // nullptr: no reallocation
    };
    // The order matters, since each step starts from the sizes the last one left. The first
    // matches the 640 x 480 the images are allocated with and so logs nothing; steps that only
    // move the region log nothing either.
    const Step steps[] = {
        {{0, 0, 640, 480}, nullptr}, {{0, 0, 320, 480}, "640 480"}, {{200, 0, 320, 480}, nullptr},
        {{0, 0, 300, 480}, "320 480"}, {{10, 0, 300, 480}, nullptr}, {{0, 0, 640, 480}, "300 480"},
    };
    const ofxCvGrayscaleImage frame = make_frame(kInBand, {});
    // Shared by all steps on purpose: a fresh zone would be back at 640 x 480 and lose the
    // previous size.
    ZoneImages zone;
    LogCapture logs;

    for (const Step& step : steps) {
        // Drops the lines of the step before, so each comparison covers one pipeline run.
        logs.forget();
        run_zone_pipeline(frame, step.rect, kDefaultBand, zone);

        std::vector<LogLine> expected;
        if (step.previous_size != nullptr) {
            // One pair each for the mask, the crop, the near mask and the far mask, eight lines in
            // all. The four pairs read the same, so the order of the images does not matter, but a
            // notice must come directly before its verbose line.
            for (int image = 0; image < 4; ++image) {
                expected.push_back({OF_LOG_NOTICE, "ofxCvGrayScaleImage",
                                    std::string("setFromPixels(): reallocating to match dimensions: ") +
                                        step.previous_size});
                expected.push_back({OF_LOG_VERBOSE, "ofxCvImage", "allocate(): reallocating"});
            }
        }
        // Compares the whole list, so any additional line at any level fails the step too.
        EXPECT_EQ(logs.lines(), expected) << "region " << step.rect.x << "," << step.rect.y << " "
                                          << step.rect.width << "x" << step.rect.height;
    }
}

}  // namespace
