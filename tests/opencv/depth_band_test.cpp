// The depth band cut from an image's region of interest in one pass: the same four images as
// a copy of the region, two thresholds and their AND give, with the same log lines.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "ofxOpenCv.h"
#include "support/log_capture.h"

namespace {

using test_support::LogCapture;
using test_support::LogLine;

// Every level 0..255 once per row, shifted by the row, so every level meets every column.
ofxCvGrayscaleImage every_level(int width = 256, int height = 9) {
    ofxCvGrayscaleImage image;
    image.allocate(width, height);
    cv::Mat& pixels = image.getCvImage();
    // Width 256 puts the full range of levels in a row, and the step of 37 moves it along: at y =
    // 1, x = 250 the value is 287 % 256 = 31.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.at<unsigned char>(y, x) = static_cast<unsigned char>((x + 37 * y) % 256);
    // The loop wrote straight into the matrix, so the image must be told before its pixels are
    // read.
    image.flagImageChanged();
    return image;
}

// The four outputs of one cut, held together so that the stepwise result and the single-pass
// result can be compared image by image.
struct BandImages {
    ofxCvGrayscaleImage band, crop, near_mask, far_mask;
};

// The same images, made step by step: the region assigned, copied thrice, thresholded, ANDed.
BandImages step_by_step(ofxCvGrayscaleImage depth, cv::Rect region, int near_level, int far_level) {
    BandImages made;
    // The depth image came in by value, so this region does not reach the caller's image.
    depth.setROI(region.x, region.y, region.width, region.height);
    made.band = depth.getRoiPixels();
    made.crop = made.band.getPixels();
    made.near_mask = made.band.getPixels();
    made.far_mask = made.band.getPixels();
    // Inverted, the near threshold keeps v <= near_level as 255; the far one keeps v > far_level.
    // With 230 and 70, level 70 gives 255 AND 0 = 0, levels 71 and 230 give 255, and 231 gives 0
    // again.
    made.near_mask.threshold(near_level, true);
    made.far_mask.threshold(far_level, false);
    // The AND overwrites the band, which until here held the plain region, so the crop and both
    // masks must be taken from it first.
    cv::bitwise_and(made.near_mask.getCvImage(), made.far_mask.getCvImage(), made.band.getCvImage());
    made.band.flagImageChanged();
    return made;
}

// The upper bound is inclusive and the lower one exclusive. Levels may lie outside 0..255, and
// far_level may reach or pass near_level, which leaves an empty band.
struct BandCase {
    int near_level, far_level;
    cv::Rect region;
};

void PrintTo(const BandCase& row, std::ostream* out) {
    *out << "far " << row.far_level << " < v <= near " << row.near_level << " in " << row.region;
}

class DepthBand : public testing::TestWithParam<BandCase> {};

TEST_P(DepthBand, GivesWhatTheStepsGive) {
    const BandCase& row = GetParam();
    ofxCvGrayscaleImage depth = every_level();
    BandImages expected = step_by_step(depth, row.region, row.near_level, row.far_level);
    BandImages cut;
    // No region in the table is 640 x 480, so each case also makes the four outputs change size.
    for (ofxCvGrayscaleImage* image : {&cut.band, &cut.crop, &cut.near_mask, &cut.far_mask}) image->allocate(640, 480);

    depth.setROI(row.region.x, row.region.y, row.region.width, row.region.height);
    ASSERT_TRUE(
        ofxCvCutDepthBand(depth, row.near_level, row.far_level, cut.band, cut.crop, cut.near_mask, cut.far_mask));

    EXPECT_EQ(cut.crop.getPixels(), expected.crop.getPixels()) << "crop";
    EXPECT_EQ(cut.near_mask.getPixels(), expected.near_mask.getPixels()) << "near mask";
    EXPECT_EQ(cut.far_mask.getPixels(), expected.far_mask.getPixels()) << "far mask";
    EXPECT_EQ(cut.band.getPixels(), expected.band.getPixels()) << "band";
    EXPECT_EQ(depth.getPixels(), every_level().getPixels()) << "the depth image is left as it was";
}

// Has to match the default size of every_level(), which the parameterised test cuts from.
const cv::Rect kWhole(0, 0, 256, 9);

// Edge levels: 255 with 0 drops only level 0, 255 with -1 keeps everything, 0 with -1 keeps only
// level 0, 255 with 254 keeps only 255, and 100 with 100 keeps nothing.
INSTANTIATE_TEST_SUITE_P(
    Levels, DepthBand,
    testing::Values(BandCase{230, 70, kWhole}, BandCase{255, 0, kWhole}, BandCase{255, -1, kWhole},
                    BandCase{254, 1, kWhole}, BandCase{300, -50, kWhole}, BandCase{-1, -5, kWhole},
                    BandCase{0, -1, kWhole}, BandCase{100, 100, kWhole}, BandCase{50, 200, kWhole},
                    BandCase{255, 254, kWhole}, BandCase{1000, 255, kWhole},
                    // Regions of every width around the vector steps, at odd places.
                    BandCase{230, 70, {3, 1, 1, 7}}, BandCase{230, 70, {5, 2, 15, 3}},
                    BandCase{230, 70, {0, 0, 33, 9}}, BandCase{230, 70, {200, 4, 56, 5}},
                    BandCase{180, 20, {17, 0, 129, 9}}));

TEST(DepthBandCut, ImagesTakeTheRegionsSizeInOrderWithTheirLines) {
    ofxCvGrayscaleImage depth = every_level();
    depth.setROI(10, 2, 100, 5);
    BandImages cut;
    cut.band.allocate(640, 480);
    cut.crop.allocate(320, 480);
    // Already the size of the region, so this output must add no log lines.
    cut.near_mask.allocate(100, 5);
    cut.far_mask.allocate(7, 3);
    LogCapture log;

    ASSERT_TRUE(ofxCvCutDepthBand(depth, 230, 70, cut.band, cut.crop, cut.near_mask, cut.far_mask));

    auto reallocation = [](const std::string& previous) {
        return std::vector<LogLine>{
            {OF_LOG_NOTICE, "ofxCvGrayScaleImage", "setFromPixels(): reallocating to match dimensions: " + previous},
            {OF_LOG_VERBOSE, "ofxCvImage", "allocate(): reallocating"}};
    };
    // Three outputs change size, giving three pairs of lines in the order band, crop, far mask;
    // each pair names the size the image had before.
    std::vector<LogLine> expected = reallocation("640 480");
    for (const std::string previous : {"320 480", "7 3"}) {
        const auto pair = reallocation(previous);
        expected.insert(expected.end(), pair.begin(), pair.end());
    }
    EXPECT_EQ(log.lines(), expected);
    for (ofxCvGrayscaleImage* image : {&cut.band, &cut.crop, &cut.near_mask, &cut.far_mask}) {
        EXPECT_EQ(image->getWidth(), 100);
        EXPECT_EQ(image->getHeight(), 5);
    }
}

TEST(DepthBandCut, AnEmptyRegionIsRefusedWithTheBandsLineAndWritesNothing) {
    ofxCvGrayscaleImage depth = every_level();
    depth.setROI(10, 2, 0, 5);
    BandImages cut;
    // Filling the outputs with 9 at a size of their own makes a stray write or a reallocation show
    // in the comparison at the end.
    for (ofxCvGrayscaleImage* image : {&cut.band, &cut.crop, &cut.near_mask, &cut.far_mask}) {
        image->allocate(4, 4);
        image->getCvImage().setTo(9);
        image->flagImageChanged();
    }
    LogCapture log;

    EXPECT_FALSE(ofxCvCutDepthBand(depth, 230, 70, cut.band, cut.crop, cut.near_mask, cut.far_mask));

    // One line for the whole call, not one for each output.
    const std::vector<LogLine> expected{
        {OF_LOG_ERROR, "ofxCvGrayscaleImage", "setFromPixels(): width and height are zero"}};
    EXPECT_EQ(log.lines(), expected);
    ofPixels nines;
    nines.allocate(4, 4, 1);
    nines.set(9);
    for (ofxCvGrayscaleImage* image : {&cut.band, &cut.crop, &cut.near_mask, &cut.far_mask})
        EXPECT_EQ(image->getPixels(), nines);
}

TEST(DepthBandCut, ACopyOfTheDepthImageGivesTheSameAndLeavesTheOriginal) {
    ofxCvGrayscaleImage original = every_level();
    ofxCvGrayscaleImage copy(original);
    // The region is set on the copy alone; the original must still report its full 256 x 9 region
    // after the cut.
    copy.setROI(0, 0, 128, 9);
    BandImages cut;

    ASSERT_TRUE(ofxCvCutDepthBand(copy, 230, 70, cut.band, cut.crop, cut.near_mask, cut.far_mask));

    BandImages expected = step_by_step(every_level(), {0, 0, 128, 9}, 230, 70);
    EXPECT_EQ(cut.band.getPixels(), expected.band.getPixels());
    EXPECT_EQ(original.getROI(), ofRectangle(0, 0, 256, 9));
    EXPECT_EQ(original.getPixels(), every_level().getPixels());
}

}  // namespace
