// The grey image as its users see it: region of interest, pixel reads, assignment, copies, logs.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "ofxOpenCv.h"
#include "support/log_capture.h"

namespace {

using test_support::LogCapture;
using test_support::LogLine;

// Every pixel distinct enough to show where a read came from: (x + 3y) mod 256.
ofxCvGrayscaleImage make_gradient(int width, int height) {
    ofxCvGrayscaleImage image;
    image.allocate(width, height);
    cv::Mat& pixels = image.getCvImage();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels.at<unsigned char>(y, x) = static_cast<unsigned char>((x + 3 * y) % 256);
    }
    // Needed after writing through the matrix, or later reads could return pixels from before the
    // loop.
    image.flagImageChanged();
    return image;
}

// One-channel pixels of a single level, used both as input and as the expected content of a whole
// image.
ofPixels make_pixels(int width, int height, unsigned char level) {
    ofPixels pixels;
    pixels.allocate(width, height, 1);
    pixels.set(level);
    return pixels;
}

// A requested region and the one getROI() must report for it on a 640 x 480 image.
struct RoiCase {
    int x, y, width, height;
    ofRectangle clamped;
};

void PrintTo(const RoiCase& row, std::ostream* out) {
    *out << "setROI(" << row.x << ", " << row.y << ", " << row.width << ", " << row.height << ")";
}

class RegionOfInterest : public ::testing::TestWithParam<RoiCase> {};

TEST_P(RegionOfInterest, IsClampedToTheImage) {
    const RoiCase& row = GetParam();
    ofxCvGrayscaleImage image = make_gradient(640, 480);

    image.setROI(row.x, row.y, row.width, row.height);

    EXPECT_EQ(image.getROI(), row.clamped);
    const ofPixels& region = image.getRoiPixels();
    // A region with one zero side still reports its other side through getROI(), as in 0 x 480,
    // but its pixels come back as 0 x 0.
    const bool empty = row.clamped.width == 0 || row.clamped.height == 0;
    EXPECT_EQ(region.getWidth(), empty ? 0 : int(row.clamped.width));
    EXPECT_EQ(region.getHeight(), empty ? 0 : int(row.clamped.height));
}

// The origin is clamped into the image first, then the size to what is left: x = 500 leaves 640 -
// 500 = 140 columns, and x = 640 becomes 639 with one column. A negative origin moves to 0 without
// shortening the width, so -20 with 320 still gives 320. Negative sizes become 0.
INSTANTIATE_TEST_SUITE_P(Cases, RegionOfInterest,
                         ::testing::Values(RoiCase{0, 0, 320, 480, {0, 0, 320, 480}},
                                           RoiCase{500, 0, 320, 480, {500, 0, 140, 480}},
                                           RoiCase{640, 0, 320, 480, {639, 0, 1, 480}},
                                           RoiCase{0, 480, 320, 480, {0, 479, 320, 1}},
                                           RoiCase{9999, 9999, 5, 5, {639, 479, 1, 1}},
                                           RoiCase{-20, -5, 320, 480, {0, 0, 320, 480}},
                                           RoiCase{10, 10, 700, 700, {10, 10, 630, 470}},
                                           RoiCase{0, 0, 0, 480, {0, 0, 0, 480}},
                                           RoiCase{0, 0, -5, 480, {0, 0, 0, 480}},
                                           RoiCase{0, 0, 320, -1, {0, 0, 320, 0}}));

TEST(GrayscaleImage, RoiPixelsArePackedRowsOfTheRegion) {
    ofxCvGrayscaleImage image = make_gradient(640, 480);
    image.setROI(600, 470, 100, 100);

    const ofPixels& region = image.getRoiPixels();

    // Starting at 600, 470, the requested 100 x 100 is cut to 40 x 10 by the image's edges.
    ASSERT_EQ(region.getWidth(), 40);
    ASSERT_EQ(region.getHeight(), 10);
    EXPECT_EQ(region.getNumChannels(), 1);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Rows follow each other without padding, so the index uses the region's width of 40,
            // not the image's 640. The first pixel must be (600 + 3 * 470) % 256 = 218.
            ASSERT_EQ(region[std::size_t(y * 40 + x)], (600 + x + 3 * (470 + y)) % 256) << x << "," << y;
        }
    }
}

TEST(GrayscaleImage, ResetRoiCoversTheWholeImage) {
    ofxCvGrayscaleImage image = make_gradient(64, 48);
    image.setROI(5, 5, 10, 10);
    image.resetROI();
    EXPECT_EQ(image.getROI(), ofRectangle(0, 0, 64, 48));
    EXPECT_EQ(image.getRoiPixels(), image.getPixels());
}

// Both getters are called before the write, so pixels kept from those first reads would be out of
// date; the flag must refresh the whole image and the region alike.
TEST(GrayscaleImage, ReadsShowWritesMadeThroughOpenCvOnceFlagged) {
    ofxCvGrayscaleImage image = make_gradient(8, 6);
    image.setROI(2, 2, 3, 3);
    (void)image.getPixels();
    (void)image.getRoiPixels();

    image.getCvImage().setTo(7);
    image.flagImageChanged();

    EXPECT_EQ(image.getPixels(), make_pixels(8, 6, 7));
    EXPECT_EQ(image.getRoiPixels(), make_pixels(3, 3, 7));
}

TEST(GrayscaleImage, AssignmentCopiesPixelsAndKeepsTheSizeSilently) {
    ofxCvGrayscaleImage image;
    image.allocate(640, 480);
    LogCapture logs;

    image = make_pixels(640, 480, 42);
    // The temporary pixels live until the end of this statement, so the pointer is valid for the
    // length of the call; the image must hold its own copy afterwards.
    image.setFromPixels(make_pixels(640, 480, 43).getData(), 640, 480);

    EXPECT_EQ(image.getPixels(), make_pixels(640, 480, 43));
    EXPECT_TRUE(logs.lines().empty());
}

TEST(GrayscaleImage, AssignmentOfAnotherSizeReallocatesWithTwoLines) {
    ofxCvGrayscaleImage image;
    image.allocate(640, 480);
    LogCapture logs;

    image = make_pixels(320, 200, 9);

    EXPECT_EQ(image.getWidth(), 320);
    EXPECT_EQ(image.getHeight(), 200);
    EXPECT_EQ(image.getPixels(), make_pixels(320, 200, 9));
    // The notice gives the old size, not the new one. Its module name is spelled with a capital S,
    // unlike the one in the refusal of empty pixels, and the comparison is exact.
    const std::vector<LogLine> expected{
        {OF_LOG_NOTICE, "ofxCvGrayScaleImage", "setFromPixels(): reallocating to match dimensions: 640 480"},
        {OF_LOG_VERBOSE, "ofxCvImage", "allocate(): reallocating"},
    };
    EXPECT_EQ(logs.lines(), expected);
}

TEST(GrayscaleImage, AllocatingAgainLogsReallocating) {
    LogCapture logs;
    ofxCvGrayscaleImage image;

    // A first allocation is silent; the second one logs even though the size is the same, and
    // leaves the image zeroed.
    image.allocate(640, 480);
    EXPECT_TRUE(logs.lines().empty());
    EXPECT_TRUE(image.isAllocated());

    image.allocate(640, 480);
    const std::vector<LogLine> expected{{OF_LOG_VERBOSE, "ofxCvImage", "allocate(): reallocating"}};
    EXPECT_EQ(logs.lines(), expected);
    EXPECT_EQ(image.getPixels(), make_pixels(640, 480, 0));
}

TEST(GrayscaleImage, RefusesEmptyPixelsAndStaysAsItWas) {
    ofxCvGrayscaleImage image = make_gradient(8, 6);
    // A copy held by value, so that it cannot follow a change to the image.
    const ofPixels before = image.getPixels();
    // Eight bytes are enough, since none of the calls below asks for a positive number of pixels.
    const unsigned char data[8] = {};
    ofPixels no_rows;
    no_rows.allocate(8, 0, 1);
    LogCapture logs;

    image = ofPixels();
    image = no_rows;
    image.setFromPixels(data, 0, 6);
    image.setFromPixels(data, 8, 0);
    image.setFromPixels(data, -3, 6);

    const LogLine refusal{OF_LOG_ERROR, "ofxCvGrayscaleImage", "setFromPixels(): width and height are zero"};
    // One identical line for each of the five attempts: pixels never allocated, pixels without
    // rows, zero width, zero height and negative width.
    EXPECT_EQ(logs.lines(), std::vector<LogLine>(5, refusal));
    EXPECT_EQ(image.getWidth(), 8);
    EXPECT_EQ(image.getHeight(), 6);
    EXPECT_EQ(image.getPixels(), before);
}

TEST(GrayscaleImage, RefusesPixelsItCannotHold) {
    ofxCvGrayscaleImage image = make_gradient(8, 6);
    const ofPixels before = image.getPixels();
    ofPixels colour;
    // Same width and height as the image, so the channel count is the only ground for refusal.
    colour.allocate(8, 6, 3);
    LogCapture logs;

    image = colour;
    image.allocate(0, 6);

    const std::vector<LogLine> expected{
        {OF_LOG_ERROR, "ofxCvImage", "setFromPixels(): expected 1 channel pixels, got 3"},
        {OF_LOG_ERROR, "ofxCvImage", "allocate(): width and height must be positive, got 0 6"},
    };
    EXPECT_EQ(logs.lines(), expected);
    EXPECT_EQ(image.getPixels(), before);
}

TEST(GrayscaleImage, CopyIsIndependentAndHasNoRoi) {
    ofxCvGrayscaleImage source = make_gradient(640, 480);
    source.setROI(10, 10, 50, 50);
    const ofPixels original = source.getPixels();

    ofxCvGrayscaleImage copy(source);
    EXPECT_EQ(copy.getWidth(), 640);
    EXPECT_EQ(copy.getHeight(), 480);
    EXPECT_EQ(copy.getROI(), ofRectangle(0, 0, 640, 480));
    EXPECT_EQ(copy.getPixels(), original);

    // From here the copy is changed in region and pixels, and the source must show neither; shared
    // storage would make the threshold appear in both.
    copy.setROI(100, 100, 20, 20);
    copy.threshold(100, false);
    EXPECT_EQ(source.getROI(), ofRectangle(10, 10, 50, 50));
    EXPECT_EQ(source.getPixels(), original);
    EXPECT_EQ(source.getRoiPixels().getWidth(), 50);
}

TEST(GrayscaleImage, CopyOfUnallocatedImageIsUnallocated) {
    const ofxCvGrayscaleImage never_allocated;
    const ofxCvGrayscaleImage copy(never_allocated);
    EXPECT_FALSE(copy.isAllocated());
    EXPECT_EQ(copy.getWidth(), 0);
}

TEST(GrayscaleImage, CopyAssignmentTakesSizePixelsAndNoRoi) {
    ofxCvGrayscaleImage source = make_gradient(64, 48);
    ofxCvGrayscaleImage target = make_gradient(8, 6);
    target.setROI(1, 1, 2, 2);

    target = source;
    // Changing the source after the assignment shows that the target has pixels of its own.
    source.threshold(10, false);

    EXPECT_EQ(target.getROI(), ofRectangle(0, 0, 64, 48));
    EXPECT_EQ(target.getPixels(), make_gradient(64, 48).getPixels());

    // Assigning an image that was never allocated takes the target back to that state instead of
    // leaving its old pixels.
    target = ofxCvGrayscaleImage();
    EXPECT_FALSE(target.isAllocated());
    EXPECT_EQ(target.getWidth(), 0);
}

// A level, the invert flag and the result for four pixels at the two ends of the byte range.
struct ThresholdCase {
    int level;
    bool invert;
    std::vector<int> expected;  // for the pixels 0, 1, 254, 255
};

TEST(GrayscaleImage, ThresholdAtFixedLevel) {
    // Without invert a pixel becomes 255 only when it is above the level: at 254, pixel 254 gives
    // 0 and 255 gives 255. Invert swaps the two results. Levels beyond the range still work, with
    // -1 below each pixel and 300 above each.
    const ThresholdCase cases[] = {
        {-1, false, {255, 255, 255, 255}}, {-1, true, {0, 0, 0, 0}},       {0, false, {0, 255, 255, 255}},
        {0, true, {255, 0, 0, 0}},         {254, false, {0, 0, 0, 255}},   {254, true, {255, 255, 255, 0}},
        {255, false, {0, 0, 0, 0}},        {255, true, {255, 255, 255, 255}}, {300, false, {0, 0, 0, 0}},
        {300, true, {255, 255, 255, 255}},
    };
    const unsigned char levels[] = {0, 1, 254, 255};
    for (const ThresholdCase& row : cases) {
        // A new image for each row, because threshold() overwrites the pixels it reads.
        ofxCvGrayscaleImage image;
        image.setFromPixels(levels, 4, 1);
        image.threshold(row.level, row.invert);
        const ofPixels& pixels = image.getPixels();
        // Widened to int so that a failure prints numbers rather than characters.
        EXPECT_EQ(std::vector<int>(pixels.getData(), pixels.getData() + 4), row.expected)
            << "level " << row.level << (row.invert ? " inverted" : "");
    }
}

TEST(GrayscaleImage, DrawingUnallocatedImageWarnsTwice) {
    ofxCvGrayscaleImage never_allocated;
    LogCapture logs;

    never_allocated.draw(0, 0, 320, 240);

    // One draw call gives both warnings, the image's own from the texture update and then the
    // renderer's, in that order.
    const std::vector<LogLine> expected{
        {OF_LOG_WARNING, "ofxCvImage", "updateTexture(): image not allocated"},
        {OF_LOG_WARNING, "ofGLRenderer", "draw(): texture is not allocated"},
    };
    EXPECT_EQ(logs.lines(), expected);
}

TEST(GrayscaleImage, DrawingAllocatedImageWithoutWindowIsSilent) {
    ofxCvGrayscaleImage image = make_gradient(8, 6);
    // Drawn twice, so that both the first draw after a change and a repeat with nothing changed
    // must stay silent.
    LogCapture logs;
    image.draw(0, 0, 320, 240);
    image.draw(0, 0, 320, 240);
    EXPECT_TRUE(logs.lines().empty());
}

}  // namespace
