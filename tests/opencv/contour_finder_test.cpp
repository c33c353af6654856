// Blobs as the contour finder reports them.

#include <gtest/gtest.h>

#include <vector>

#include "ofxOpenCv.h"
#include "support/log_capture.h"

namespace {

using test_support::LogCapture;
using test_support::LogLine;

// Draws straight into the image's cv::Mat, so flagImageChanged() must follow to tell the image
// that its pixels changed. The rectangles must lie inside the image, as OpenCV rejects a region
// that does not.
ofxCvGrayscaleImage make_mask(int width, int height, const std::vector<cv::Rect>& filled, int level = 255) {
    ofxCvGrayscaleImage mask;
    mask.allocate(width, height);
    for (const cv::Rect& rect : filled) mask.getCvImage()(rect).setTo(level);
    mask.flagImageChanged();
    return mask;
}

// Keeps the finder's order, so comparing the result checks the sorting as well as the sizes.
std::vector<float> areas(const ofxCvContourFinder& finder) {
    std::vector<float> result;
    for (const ofxCvBlob& blob : finder.blobs) result.push_back(blob.area);
    return result;
}

TEST(ContourFinder, DescribesEachBlob) {
    struct Case {
        bool approximation;
        std::vector<ofPoint> points;
    };
    // With approximation just the corners remain; without it each step along the outline is a
    // point, 14 in all. The points are compared in order: from the top left corner, down first.
    const Case cases[] = {
        {true, {{10, 20}, {10, 23}, {14, 23}, {14, 20}}},
        {false, {{10, 20}, {10, 21}, {10, 22}, {10, 23}, {11, 23}, {12, 23}, {13, 23}, {14, 23}, {14, 22}, {14, 21},
                 {14, 20}, {13, 20}, {12, 20}, {11, 20}}},
    };
    ofxCvGrayscaleImage mask = make_mask(50, 50, {{10, 20, 5, 4}});
    for (const Case& row : cases) {
        ofxCvContourFinder finder;
        ASSERT_EQ(finder.findContours(mask, 10, 1000, 20, false, row.approximation), 1);

        const ofxCvBlob& blob = finder.blobs.at(0);
        // The outline runs through pixel centres, from column 10 to 14 and row 20 to 23, so the
        // area is 4 * 3 = 12 rather than 5 * 4 = 20, and the length 2 * (4 + 3) = 14. The bounding
        // rectangle counts whole pixels and stays 5 by 4.
        EXPECT_FLOAT_EQ(blob.area, 12);
        EXPECT_FLOAT_EQ(blob.length, 14);
        EXPECT_EQ(blob.boundingRect, ofRectangle(10, 20, 5, 4));
        EXPECT_FLOAT_EQ(blob.centroid.x, 12);
        EXPECT_FLOAT_EQ(blob.centroid.y, 21.5f);
        EXPECT_FALSE(blob.hole);
        EXPECT_EQ(blob.pts, row.points) << (row.approximation ? "approximated" : "every point");
        EXPECT_EQ(blob.nPts, int(row.points.size()));
    }
}

TEST(ContourFinder, KeepsTheLargestFirstUpToTheLimit) {
    // The areas are 4 * 3 = 12, 7 * 7 = 49 and 5 * 5 = 25, placed so that neither the order drawn
    // nor its reverse is the sorted one.
    ofxCvGrayscaleImage mask = make_mask(100, 100, {{10, 10, 5, 4}, {30, 30, 8, 8}, {60, 60, 6, 6}});
    ofxCvContourFinder finder;

    EXPECT_EQ(finder.findContours(mask, 10, 1000, 20, false), 3);
    EXPECT_EQ(areas(finder), (std::vector<float>{49, 25, 12}));

    // The fourth argument limits the number of blobs; the smallest is dropped, and a limit of 0
    // keeps none.
    EXPECT_EQ(finder.findContours(mask, 10, 1000, 2, false), 2);
    EXPECT_EQ(areas(finder), (std::vector<float>{49, 25}));

    EXPECT_EQ(finder.findContours(mask, 10, 1000, 0, false), 0);
    EXPECT_TRUE(finder.blobs.empty());
}

TEST(ContourFinder, AreaBoundsAreStrict) {
    struct Case {
        int min_area, max_area, kept;
    };
    // An area equal to either bound is left out: 12 passes between 11 and 13, but not with 12 as
    // the minimum or the maximum. A negative minimum is accepted.
    const Case cases[] = {{11, 13, 1}, {12, 13, 0}, {11, 12, 0}, {-5, 100, 1}};
    ofxCvGrayscaleImage mask = make_mask(50, 50, {{10, 20, 5, 4}});  // area 12
    for (const Case& row : cases) {
        ofxCvContourFinder finder;
        EXPECT_EQ(finder.findContours(mask, row.min_area, row.max_area, 20, false), row.kept)
            << row.min_area << " < 12 < " << row.max_area;
    }
}

TEST(ContourFinder, TreatsTheBorderAsBackgroundWithoutChangingTheInput) {
    ofxCvGrayscaleImage mask = make_mask(320, 480, {{0, 0, 320, 480}});
    ofxCvContourFinder finder;

    ASSERT_EQ(finder.findContours(mask, 10, 153600, 20, false), 1);

    // The outermost ring of pixels does not count, which leaves 318 by 478 pixels starting at (1,
    // 1) and an outline area of 317 * 477 = 151209, under the maximum of 153600.
    EXPECT_FLOAT_EQ(finder.blobs[0].area, 317 * 477);
    EXPECT_EQ(finder.blobs[0].boundingRect, ofRectangle(1, 1, 318, 478));
    // All pixels of the mask are still set, so the border was not cleared in the caller's image.
    EXPECT_EQ(cv::countNonZero(mask.getCvImage()), 320 * 480);
}

TEST(ContourFinder, SearchesTheWholeImageWhateverItsRoi) {
    ofxCvGrayscaleImage mask = make_mask(100, 100, {{10, 10, 5, 4}, {60, 60, 5, 4}});
    // This region holds the first blob alone; the second, at (60, 60), is found only if the region
    // is ignored.
    mask.setROI(0, 0, 30, 30);
    ofxCvContourFinder finder;
    EXPECT_EQ(finder.findContours(mask, 10, 1000, 20, false), 2);
}

TEST(ContourFinder, AnyNonZeroPixelIsForeground) {
    // Level 1 is the smallest value above zero, so any higher threshold would lose this blob.
    ofxCvGrayscaleImage mask = make_mask(50, 50, {{10, 20, 5, 4}}, 1);
    ofxCvContourFinder finder;
    EXPECT_EQ(finder.findContours(mask, 10, 1000, 20, false), 1);
}

TEST(ContourFinder, DropsThePreviousBlobs) {
    ofxCvGrayscaleImage with_blob = make_mask(50, 50, {{10, 20, 5, 4}});
    // Another size as well as no blobs, so the finder must cope with a new image size while it
    // forgets the old result.
    ofxCvGrayscaleImage empty = make_mask(80, 60, {});
    ofxCvContourFinder finder;
    ASSERT_EQ(finder.findContours(with_blob, 10, 1000, 20, false), 1);

    EXPECT_EQ(finder.findContours(empty, 10, 1000, 20, false), 0);
    EXPECT_EQ(finder.nBlobs, 0);
    EXPECT_TRUE(finder.blobs.empty());
}

TEST(ContourFinder, HolesAreFoundOnlyWhenAskedFor) {
    ofxCvGrayscaleImage ring = make_mask(50, 50, {{10, 10, 20, 20}});
    // Clears the middle to leave a ring five pixels thick, then flags the change as make_mask()
    // does.
    ring.getCvImage()(cv::Rect(15, 15, 10, 10)).setTo(0);
    ring.flagImageChanged();
    ofxCvContourFinder finder;

    ASSERT_EQ(finder.findContours(ring, 10, 1000, 20, false), 1);
    // The hole is not subtracted: the area is that of the outer outline alone.
    EXPECT_FLOAT_EQ(finder.blobs[0].area, 19 * 19);

    ASSERT_EQ(finder.findContours(ring, 10, 1000, 20, true), 2);
    EXPECT_FALSE(finder.blobs[0].hole);
    EXPECT_TRUE(finder.blobs[1].hole);
    // A hole's outline runs on the ring pixels around it. The hole covers columns 15 to 24, so its
    // outline spans 14 to 25, which is 12 wide.
    EXPECT_EQ(finder.blobs[1].boundingRect, ofRectangle(14, 14, 12, 12));
}

TEST(ContourFinder, UnallocatedInputGivesNoBlobsAndAWarning) {
    ofxCvGrayscaleImage never_allocated;
    ofxCvContourFinder finder;
    LogCapture logs;

    EXPECT_EQ(finder.findContours(never_allocated, 10, 1000, 20, false), 0);
    // The whole log is compared, so the warning must come exactly once and with nothing else.
    const std::vector<LogLine> expected{{OF_LOG_WARNING, "ofxCvContourFinder", "findContours(): image not allocated"}};
    EXPECT_EQ(logs.lines(), expected);
}

}  // namespace
