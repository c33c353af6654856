// A copy of an image costs no pixels until one side is written, and a reallocated image is
// black whenever it is looked at: neither shows from outside.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ofxOpenCv.h"

namespace {

// Every level depends on its position, so a partial or misplaced write shows. At 16 x 12 the
// levels run from 0 at (0, 0) to 15 + 3 * 11 = 48, without wrapping at 256, and only the first
// pixel is 0.
ofxCvGrayscaleImage gradient(int width, int height) {
    ofxCvGrayscaleImage image;
    image.allocate(width, height);
    cv::Mat& pixels = image.getCvImage();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.at<unsigned char>(y, x) = static_cast<unsigned char>((x + 3 * y) % 256);
    // The loop writes through the cv::Mat behind the image's back, so the image has to be told
    // before anyone reads its pixels.
    image.flagImageChanged();
    return image;
}

ofPixels filled(int width, int height, unsigned char level) {
    ofPixels pixels;
    pixels.allocate(width, height, 1);
    pixels.set(level);
    return pixels;
}

struct Write {
    std::string name;
    // Has to change the image it is given, by whatever route the row is about; the test applies it
    // to one of two copies and looks at the other.
    std::function<void(ofxCvGrayscaleImage&)> apply;
};

void PrintTo(const Write& row, std::ostream* out) { *out << row.name; }

// Each row reaches the pixels by a different route: in place, by replacing them, through the
// cv::Mat, by allocating, or as the output of another operation. Two rows also change the size, to
// 4 x 3 and 8 x 8.
std::vector<Write> writes() {
    return {
        {"threshold", [](ofxCvGrayscaleImage& image) { image.threshold(20, false); }},
        {"assignment_of_pixels", [](ofxCvGrayscaleImage& image) { image = filled(16, 12, 7); }},
        {"setFromPixels_of_another_size", [](ofxCvGrayscaleImage& image) { image = filled(4, 3, 7); }},
        {"write_through_getCvImage",
         [](ofxCvGrayscaleImage& image) {
             image.getCvImage().setTo(9);
             image.flagImageChanged();
         }},
        {"allocate_again", [](ofxCvGrayscaleImage& image) { image.allocate(16, 12); }},
        {"copy_assignment", [](ofxCvGrayscaleImage& image) { image = gradient(8, 8); }},
        {"cut_of_a_depth_band",
         [](ofxCvGrayscaleImage& image) {
             // The image under test is the band output here, not the depth. It receives 255 where
             // the separate gradient lies in 10 < v <= 30 and 0 elsewhere.
             ofxCvGrayscaleImage depth = gradient(16, 12), crop, near_mask, far_mask;
             ofxCvCutDepthBand(depth, 30, 10, image, crop, near_mask, far_mask);
         }},
    };
}

class WritingOneOfTwoCopies : public testing::TestWithParam<Write> {};

// Runs each write in both directions, since sharing could be undone correctly for the copy and
// still not for the source.
TEST_P(WritingOneOfTwoCopies, LeavesTheOtherAsItWas) {
    // Taken from a gradient of its own, so the expected pixels have no connection with the two
    // images under test.
    const ofPixels original = gradient(16, 12).getPixels();
    {
        ofxCvGrayscaleImage source = gradient(16, 12);
        ofxCvGrayscaleImage copy(source);
        GetParam().apply(copy);
        EXPECT_EQ(source.getPixels(), original) << "the copy written";
    }
    {
        ofxCvGrayscaleImage source = gradient(16, 12);
        ofxCvGrayscaleImage copy(source);
        GetParam().apply(source);
        EXPECT_EQ(copy.getPixels(), original) << "the source written";
        // Matters for the rows that resize the source: the copy has to keep its own dimensions as
        // well as its levels.
        EXPECT_EQ(copy.getWidth(), 16);
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, WritingOneOfTwoCopies, testing::ValuesIn(writes()),
                         [](const testing::TestParamInfo<Write>& info) { return info.param.name; });

// With four images on the same pixels, one write must detach only the image written. The copy of a
// copy is checked too, because the image it was made from is the one that gets thresholded.
TEST(SharedPixels, ManyCopiesOfOneImageEachGoTheirOwnWay) {
    ofxCvGrayscaleImage source = gradient(16, 12);
    const ofPixels original = source.getPixels();
    ofxCvGrayscaleImage first(source);
    ofxCvGrayscaleImage second(source);
    ofxCvGrayscaleImage copy_of_copy(first);

    // No gradient level exceeds 48, so a threshold of 100 turns the whole image black, which would
    // be plain to see in any image still sharing its pixels.
    first.threshold(100, false);
    second = filled(16, 12, 3);

    EXPECT_EQ(source.getPixels(), original);
    EXPECT_EQ(copy_of_copy.getPixels(), original);
    EXPECT_EQ(second.getPixels(), filled(16, 12, 3));
}

// A cv::Mat held outside the image can write into the image at any time; a copy made meanwhile
// must not see those writes.
TEST(SharedPixels, ACopyIsNotReachedThroughACvMatTakenBefore) {
    ofxCvGrayscaleImage source = gradient(16, 12);
    const ofPixels original = source.getPixels();
    // Copying a cv::Mat copies its header only: held points at the same pixel buffer as the image.
    cv::Mat held = source.getCvImage();

    ofxCvGrayscaleImage copy(source);
    // The write comes after the copy was made, so a copy that merely shared the buffer would turn
    // to 1 as well.
    held.setTo(1);
    source.flagImageChanged();

    EXPECT_EQ(copy.getPixels(), original);
    EXPECT_EQ(source.getPixels(), filled(16, 12, 1));
}

// The same for a reference to the image's own cv::Mat, until the write is flagged.
TEST(SharedPixels, ACopyIsNotReachedByAWriteNotYetFlagged) {
    ofxCvGrayscaleImage source = gradient(16, 12);
    const ofPixels original = source.getPixels();
    // Unlike the held cv::Mat in the test above, a reference adds nothing to the buffer's
    // reference count, so that count cannot reveal that somebody may still write.
    cv::Mat& pixels = source.getCvImage();

    ofxCvGrayscaleImage copy(source);
    pixels.setTo(1);
    source.flagImageChanged();

    EXPECT_EQ(copy.getPixels(), original);
    EXPECT_EQ(source.getPixels(), filled(16, 12, 1));
}

// The reverse direction: the cv::Mat is requested from an image that may still share its pixels,
// so the copy needs a buffer of its own by the time the write lands.
TEST(SharedPixels, ACvMatTakenFromACopyReachesThatCopyAlone) {
    ofxCvGrayscaleImage source = gradient(16, 12);
    const ofPixels original = source.getPixels();
    ofxCvGrayscaleImage copy(source);

    cv::Mat held = copy.getCvImage();
    held.setTo(1);
    copy.flagImageChanged();

    EXPECT_EQ(source.getPixels(), original);
    EXPECT_EQ(copy.getPixels(), filled(16, 12, 1));
}

// Allocating again promises black: every way of looking at the image shows it.
struct Look {
    std::string name;
    // Takes the image as non-const because some looks set a region of interest or threshold it;
    // each test builds a fresh image, so this affects no other row.
    std::function<bool(ofxCvGrayscaleImage&)> sees_black;
};

void PrintTo(const Look& row, std::ostream* out) { *out << row.name; }

const Look kLooks[] = {
    {"getPixels", [](ofxCvGrayscaleImage& image) { return image.getPixels() == filled(16, 12, 0); }},
    {"getRoiPixels",
     [](ofxCvGrayscaleImage& image) {
         image.setROI(2, 2, 5, 5);
         return image.getRoiPixels() == filled(5, 5, 0);
     }},
    {"getCvImage", [](ofxCvGrayscaleImage& image) { return cv::countNonZero(image.getCvImage()) == 0; }},
    {"a_copy", [](ofxCvGrayscaleImage& image) { return ofxCvGrayscaleImage(image).getPixels() == filled(16, 12, 0); }},
    {"copy_assignment",
     [](ofxCvGrayscaleImage& image) {
         // Starts out non-black, so the black seen afterwards can only have come with the
         // assignment.
         ofxCvGrayscaleImage target = gradient(16, 12);
         target = image;
         return target.getPixels() == filled(16, 12, 0);
     }},
    {"threshold_below_0",
     [](ofxCvGrayscaleImage& image) {
         // Leftover gradient levels would give 255 at the first pixel alone, the only one whose
         // level is 0.
         image.threshold(0, true);  // 255 where the level is 0
         return image.getPixels() == filled(16, 12, 255);
     }},
    {"contour_finder",
     [](ofxCvGrayscaleImage& image) {
         ofxCvContourFinder finder;
         // The minimum area of -1 lets even the thinnest blob count, so 0 means there was nothing
         // to find. The old gradient would give a blob well below the maximum of 1000.
         return finder.findContours(image, -1, 1000, 20, false) == 0;
     }},
    {"as_depth_of_a_band",
     [](ofxCvGrayscaleImage& image) {
         ofxCvGrayscaleImage band, crop, near_mask, far_mask;
         // The limits 255 and -1 admit every level, 0 included, so the band is white throughout
         // while the crop shows the depth itself as black.
         ofxCvCutDepthBand(image, 255, -1, band, crop, near_mask, far_mask);
         return crop.getPixels() == filled(16, 12, 0) && band.getPixels() == filled(16, 12, 255);
     }},
};

class AllocatedAgain : public testing::TestWithParam<Look> {};

// Reading the pixels before allocating gives the image a chance to keep an already converted
// result; the size stays the same, so nothing but the levels would betray a stale one.
TEST_P(AllocatedAgain, IsBlack) {
    ofxCvGrayscaleImage image = gradient(16, 12);
    (void)image.getPixels();
    image.allocate(16, 12);
    EXPECT_TRUE(GetParam().sees_black(image));
}

TEST_P(AllocatedAgain, IsBlackAlsoWhenACopyHoldsItsFormerPixels) {
    ofxCvGrayscaleImage image = gradient(16, 12);
    // Lives until the end of the test, so the former pixels still have another owner while the
    // image is looked at.
    const ofxCvGrayscaleImage copy(image);
    image.allocate(16, 12);
    EXPECT_TRUE(GetParam().sees_black(image));
}

INSTANTIATE_TEST_SUITE_P(Looks, AllocatedAgain, testing::ValuesIn(kLooks),
                         [](const testing::TestParamInfo<Look>& info) { return info.param.name; });

// The blackness promised by allocate() must not be applied late, over pixels assigned after it.
TEST(AllocatedAgainImage, TakesAWriteOfEveryPixelAsIs) {
    ofxCvGrayscaleImage image = gradient(16, 12);
    image.allocate(16, 12);
    image = filled(16, 12, 5);
    EXPECT_EQ(image.getPixels(), filled(16, 12, 5));
}

}  // namespace
