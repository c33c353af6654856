// What a set-up zone counts and shows for a depth frame: its rectangle clamped to the image, its
// depth band, the blob area bounds, and what it logs and leaves in its images.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ofFileUtils.h"
#include "opencv/synthetic_frame.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "zone.h"

namespace {

using test_support::LogCapture;
using test_support::LogLine;

constexpr int kInBand = 150;  // inside the default band 71..230

struct Rect {
    int x, y, width, height;
};
constexpr Rect kDefaultRect{0, 0, 320, 480};

struct Band {
    int far_threshold, near_threshold;
};
constexpr Band kDefaultBand{70, 230};

// A zone set up over an empty data folder, so it starts from the defaults.
class ZoneProcessing : public testing::Test {
protected:
    ZoneProcessing() {
        ofSetDataPathRoot(data_folder.path().string());
        zone.setup("change_me", 0, 1);
        log.forget();  // the missing settings file
    }

    void place(Rect rect, Band band = kDefaultBand) {
        zone.offset_x = rect.x;
        zone.offset_y = rect.y;
        zone.crop_width = rect.width;
        zone.crop_height = rect.height;
        zone.far_threshold = band.far_threshold;
        zone.near_threshold = band.near_threshold;
    }

    static std::vector<int> bytes(ofxCvGrayscaleImage& image) {
        const ofPixels& pixels = image.getPixels();
        return {pixels.getData(), pixels.getData() + pixels.size()};
    }
    static bool all_black(ofxCvGrayscaleImage& image) {
        const std::vector<int> pixels = bytes(image);
        return std::all_of(pixels.begin(), pixels.end(), [](int level) { return level == 0; });
    }

    test_support::TempFolder data_folder;
    LogCapture log;
    Zone zone;
};

struct CountCase {
    std::string name;
    Rect rect;
    Band band;
    int background;
    std::vector<FilledRect> painted;
    int blob_count;
    int region_width, region_height;  // after clamping to the image
};

void PrintTo(const CountCase& row, std::ostream* out) { *out << row.name; }

std::vector<FilledRect> ring() { return {{100, 100, 20, 20, kInBand}, {105, 105, 10, 10, 0}}; }

const CountCase kCountCases[] = {
    // The default rectangle is the left half: columns 0..319, edge column 319 left out.
    {"defaults_see_the_left_half", kDefaultRect, kDefaultBand, 0,
     {{314, 100, 5, 4, kInBand}, {100, 475, 5, 4, kInBand}, {320, 100, 5, 4, kInBand}, {500, 300, 5, 4, kInBand}},
     2, 320, 480},

    // The rectangle clamped to the image.
    {"offset_500_width_320_keeps_140_columns", {500, 0, 320, 480}, kDefaultBand, 0,
     {{634, 100, 5, 4, kInBand}, {494, 200, 5, 4, kInBand}}, 1, 140, 480},
    {"offset_x_640_keeps_column_639", {640, 0, 320, 480}, kDefaultBand, kInBand, {}, 0, 1, 480},
    {"offset_y_480_keeps_row_479", {0, 480, 320, 480}, kDefaultBand, kInBand, {}, 0, 320, 1},
    {"negative_offsets_count_as_0", {-20, -5, 320, 480}, kDefaultBand, 0, {{2, 2, 5, 4, kInBand}}, 1, 320, 480},

    // The band keeps far < level <= near, with the zone's own thresholds.
    {"level_equal_to_far_is_out", {0, 0, 320, 480}, {100, 180}, 0, {{100, 100, 5, 4, 100}}, 0, 320, 480},
    {"level_above_far_is_in", {0, 0, 320, 480}, {100, 180}, 0, {{100, 100, 5, 4, 101}}, 1, 320, 480},
    {"level_equal_to_near_is_in", {0, 0, 320, 480}, {100, 180}, 0, {{100, 100, 5, 4, 180}}, 1, 320, 480},
    {"level_above_near_is_out", {0, 0, 320, 480}, {100, 180}, 0, {{100, 100, 5, 4, 181}}, 0, 320, 480},
    {"default_band_edges", kDefaultRect, kDefaultBand, 0,
     {{20, 20, 5, 4, 70}, {40, 20, 5, 4, 71}, {60, 20, 5, 4, 230}, {80, 20, 5, 4, 231}}, 2, 320, 480},
    {"far_equal_to_near_keeps_nothing", kDefaultRect, {150, 150}, 0, {{100, 100, 5, 4, 150}}, 0, 320, 480},
    {"far_above_near_keeps_nothing", kDefaultRect, {200, 100}, kInBand, {}, 0, 320, 480},
    {"near_255_far_0_keeps_every_reading", kDefaultRect, {0, 255}, 0,
     {{100, 100, 5, 4, 255}, {200, 200, 5, 4, 1}}, 2, 320, 480},

    // Blob areas: a filled a × b rectangle away from the edge encloses (a-1)(b-1), and only
    // 10 < area < 153600 counts.
    {"filled_4x4_area_9_not_counted", kDefaultRect, kDefaultBand, 0, {{100, 100, 4, 4, kInBand}}, 0, 320, 480},
    {"filled_6x3_area_10_not_counted", kDefaultRect, kDefaultBand, 0, {{100, 100, 6, 3, kInBand}}, 0, 320, 480},
    {"filled_5x4_area_12_counted", kDefaultRect, kDefaultBand, 0, {{100, 100, 5, 4, kInBand}}, 1, 320, 480},
    {"ring_counts_once", kDefaultRect, kDefaultBand, 0, ring(), 1, 320, 480},
    {"25_blobs_count_20", kDefaultRect, kDefaultBand, 0, grid_of_squares(20, 20, 5, 5, 6, 12, kInBand), 20, 320,
     480},
    {"default_region_all_in_band_is_one_blob", kDefaultRect, kDefaultBand, kInBand, {}, 1, 320, 480},
    {"whole_image_in_band_is_too_large", {0, 0, 640, 480}, kDefaultBand, kInBand, {}, 0, 640, 480},

    // The region's own edge is background, wherever the region lies.
    {"region_3_wide_never_yields_a_blob", {100, 0, 3, 480}, kDefaultBand, kInBand, {}, 0, 3, 480},
    {"region_3_high_never_yields_a_blob", {0, 100, 320, 3}, kDefaultBand, kInBand, {}, 0, 320, 3},
    {"region_4_wide_leaves_a_thin_blob", {100, 0, 4, 480}, kDefaultBand, kInBand, {}, 1, 4, 480},
    {"blob_on_the_right_edge_loses_a_column", kDefaultRect, kDefaultBand, 0, {{315, 100, 5, 4, kInBand}}, 0, 320,
     480},
    {"blob_on_the_left_edge_of_an_offset_region_loses_a_column", {100, 0, 220, 480}, kDefaultBand, 0,
     {{100, 100, 5, 4, kInBand}}, 0, 220, 480},
    {"same_blob_one_column_inside_the_region", {99, 0, 220, 480}, kDefaultBand, 0, {{100, 100, 5, 4, kInBand}}, 1,
     220, 480},
};

class ZoneCounts : public ZoneProcessing, public testing::WithParamInterface<CountCase> {};

TEST_P(ZoneCounts, CountsTheBlobsOfItsBandInItsRegion) {
    const CountCase& row = GetParam();
    place(row.rect, row.band);

    zone.update(make_frame(row.background, row.painted));

    EXPECT_EQ(zone.blob_count, row.blob_count);
    EXPECT_EQ(zone.depth_crop.getWidth(), row.region_width);
    EXPECT_EQ(zone.depth_crop.getHeight(), row.region_height);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoneCounts, testing::ValuesIn(kCountCases),
                         [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// The crop holds the region's depth and the mask is white exactly where that depth lies in the
// band, here for a region that the image's right edge cuts to 40 columns.
TEST_F(ZoneProcessing, CropHoldsTheRegionAndMaskIsWhiteExactlyInTheBand) {
    const Rect rect{600, 10, 320, 20};
    const Band band{90, 200};
    ofxCvGrayscaleImage frame = make_frame(0, {});
    cv::Mat& levels = frame.getCvImage();
    for (int y = 0; y < levels.rows; ++y)
        for (int x = 0; x < levels.cols; ++x) levels.at<std::uint8_t>(y, x) = std::uint8_t((x * 7 + y * 13) % 256);
    frame.flagImageChanged();
    place(rect, band);

    zone.update(frame);

    std::vector<int> region, in_band;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < 640; ++x) {
            const int level = levels.at<std::uint8_t>(y, x);
            region.push_back(level);
            in_band.push_back(band.far_threshold < level && level <= band.near_threshold ? 255 : 0);
        }
    }
    ASSERT_EQ(zone.mask_image.getWidth(), 40);
    EXPECT_EQ(bytes(zone.depth_crop), region);
    EXPECT_EQ(bytes(zone.mask_image), in_band);
}

TEST_F(ZoneProcessing, TheCallersImageKeepsNoRegionAndItsPixels) {
    ofxCvGrayscaleImage caller_image = make_frame(0, {{100, 100, 5, 4, kInBand}});
    ofxCvGrayscaleImage unchanged = make_frame(0, {{100, 100, 5, 4, kInBand}});
    place({50, 60, 100, 100});

    zone.update(caller_image);

    EXPECT_EQ(caller_image.getROI(), ofRectangle(0, 0, 640, 480));
    EXPECT_EQ(caller_image.getRoiPixels().getWidth(), 640);
    EXPECT_EQ(bytes(caller_image), bytes(unchanged));
}

TEST_F(ZoneProcessing, ADisabledZoneKeepsItsCountAndLeavesItsImagesAlone) {
    zone.update(make_frame(0, {{100, 100, 5, 4, kInBand}, {200, 200, 5, 4, kInBand}}));
    ASSERT_EQ(zone.blob_count, 2);
    const std::vector<int> crop_before = bytes(zone.depth_crop);
    const std::vector<int> mask_before = bytes(zone.mask_image);
    log.forget();

    zone.enable = false;
    zone.crop_width = 300;  // would reallocate every image, were the zone to do any work
    zone.update(make_frame(kInBand, {}));

    EXPECT_EQ(zone.blob_count, 2);
    EXPECT_EQ(zone.contour_finder.nBlobs, 2);
    EXPECT_EQ(bytes(zone.depth_crop), crop_before);
    EXPECT_EQ(bytes(zone.mask_image), mask_before);
    EXPECT_EQ(log.lines(), std::vector<LogLine>{});

    zone.enable = true;
    zone.update(make_frame(0, {}));
    EXPECT_EQ(zone.blob_count, 0);
}

// Each image that changes size says so with its previous size; the same size says nothing.
TEST_F(ZoneProcessing, ANewRegionSizeLogsFourReallocationsOnce) {
    auto reallocations_from = [](const std::string& previous_size) {
        std::vector<LogLine> lines;
        for (int image = 0; image < 4; ++image) {
            lines.push_back({OF_LOG_NOTICE, "ofxCvGrayScaleImage",
                             "setFromPixels(): reallocating to match dimensions: " + previous_size});
            lines.push_back({OF_LOG_VERBOSE, "ofxCvImage", "allocate(): reallocating"});
        }
        return lines;
    };
    const ofxCvGrayscaleImage frame = make_frame(kInBand, {});

    zone.update(frame);
    EXPECT_EQ(log.take(), reallocations_from("640 480")) << "the first update after setup";
    zone.update(frame);
    EXPECT_EQ(log.take(), std::vector<LogLine>{});

    zone.crop_width = 300;
    zone.update(frame);
    EXPECT_EQ(log.take(), reallocations_from("320 480"));
    zone.offset_x = 100;
    zone.update(frame);
    EXPECT_EQ(log.take(), std::vector<LogLine>{}) << "moved, same size";
}

// A region without pixels counts nothing and shows black, whatever the zone counted before and
// whatever its band; the platform still refuses the empty crop with its error line.
struct EmptyRegionCase {
    std::string name;
    Rect rect;
    Band band;
};

void PrintTo(const EmptyRegionCase& row, std::ostream* out) { *out << row.name; }

const EmptyRegionCase kEmptyRegionCases[] = {
    {"width_0", {0, 0, 0, 480}, kDefaultBand},
    {"height_0", {0, 0, 320, 0}, kDefaultBand},
    {"negative_width", {0, 0, -5, 480}, kDefaultBand},
    {"negative_height", {0, 0, 320, -1}, kDefaultBand},
    {"width_0_with_the_widest_band", {0, 0, 0, 480}, {-1, 255}},
    {"width_0_with_near_255", {0, 0, 0, 480}, {70, 255}},
};

class ZoneEmptyRegion : public ZoneProcessing, public testing::WithParamInterface<EmptyRegionCase> {
protected:
    void expect_nothing_counted_and_black_images() {
        EXPECT_EQ(zone.blob_count, 0);
        EXPECT_EQ(zone.contour_finder.nBlobs, 0);
        EXPECT_TRUE(zone.contour_finder.blobs.empty());
        EXPECT_TRUE(all_black(zone.depth_crop));
        EXPECT_TRUE(all_black(zone.mask_image));
        EXPECT_TRUE(all_black(zone.near_mask));
        EXPECT_TRUE(all_black(zone.far_mask));
    }
};

const LogLine kRefusedCrop{OF_LOG_ERROR, "ofxCvGrayscaleImage", "setFromPixels(): width and height are zero"};

TEST_P(ZoneEmptyRegion, RightAfterACountOfBlobs) {
    // Two blobs in every band of the table, so the earlier mask holds blobs that a band reaching
    // 255 would find again.
    const ofxCvGrayscaleImage frame = make_frame(0, {{100, 100, 5, 4, 200}, {200, 200, 5, 4, 200}});
    place(kDefaultRect, GetParam().band);
    zone.update(frame);
    ASSERT_GT(zone.blob_count, 0);
    log.forget();

    place(GetParam().rect, GetParam().band);
    zone.update(frame);
    expect_nothing_counted_and_black_images();
    zone.update(frame);
    expect_nothing_counted_and_black_images();

    EXPECT_EQ(log.lines(), std::vector<LogLine>(2, kRefusedCrop)) << "one line per update";
}

TEST_P(ZoneEmptyRegion, RightAfterSetup) {
    place(GetParam().rect, GetParam().band);
    zone.update(make_frame(kInBand, {}));
    expect_nothing_counted_and_black_images();
    EXPECT_EQ(log.lines(), std::vector<LogLine>{kRefusedCrop});
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoneEmptyRegion, testing::ValuesIn(kEmptyRegionCases),
                         [](const testing::TestParamInfo<EmptyRegionCase>& info) { return info.param.name; });

}  // namespace
