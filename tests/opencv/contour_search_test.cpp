// The contour finder against a plain search of a copy whose border was set to 0, on masks of
// many shapes, and over a run of calls that reuse its storage.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <algorithm>
#include <ostream>
#include <vector>

#include "ofxOpenCv.h"

namespace {

// Blobs as a search of a copy with a cleared border finds them, largest first; contours of
// equal area are put in the order of their points, which the comparison below does for both.
struct PlainBlob {
    float area;
    bool hole;
    cv::Rect box;
    std::vector<cv::Point> points;
};

std::vector<PlainBlob> plain_search(const cv::Mat& mask, int min_area, int max_area, int considered, bool holes) {
    cv::Mat copy = mask.clone();
    copy.row(0).setTo(0);
    copy.row(copy.rows - 1).setTo(0);
    copy.col(0).setTo(0);
    copy.col(copy.cols - 1).setTo(0);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(copy, contours, holes ? cv::RETR_LIST : cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::vector<PlainBlob> blobs;
    for (const auto& contour : contours) {
        const float area = float(cv::contourArea(contour));
        if (area > float(min_area) && area < float(max_area))
            blobs.push_back({area, cv::contourArea(contour, true) > 0, cv::boundingRect(contour), contour});
    }
    std::stable_sort(blobs.begin(), blobs.end(),
                     [](const PlainBlob& a, const PlainBlob& b) { return a.area > b.area; });
    blobs.resize(std::min(blobs.size(), std::size_t(considered)));
    return blobs;
}

std::vector<PlainBlob> as_plain(const ofxCvContourFinder& finder) {
    std::vector<PlainBlob> blobs;
    for (const ofxCvBlob& blob : finder.blobs) {
        std::vector<cv::Point> points;
        for (const ofPoint& point : blob.pts) points.emplace_back(int(point.x), int(point.y));
        const ofRectangle& r = blob.boundingRect;
        blobs.push_back({blob.area, blob.hole, cv::Rect(int(r.x), int(r.y), int(r.width), int(r.height)), points});
    }
    return blobs;
}

// Equal areas may come in either order: compare blob sets area by area.
void expect_same_blobs(std::vector<PlainBlob> found, std::vector<PlainBlob> expected, const std::string& what) {
    auto order = [](const PlainBlob& a, const PlainBlob& b) {
        if (a.area != b.area) return a.area > b.area;
        const auto raster_order = [](cv::Point p, cv::Point q) { return p.y != q.y ? p.y < q.y : p.x < q.x; };
        return std::lexicographical_compare(a.points.begin(), a.points.end(), b.points.begin(), b.points.end(),
                                            raster_order);
    };
    std::sort(found.begin(), found.end(), order);
    std::sort(expected.begin(), expected.end(), order);
    ASSERT_EQ(found.size(), expected.size()) << what;
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].area, expected[i].area) << what << " blob " << i;
        EXPECT_EQ(found[i].hole, expected[i].hole) << what << " blob " << i;
        EXPECT_EQ(found[i].box, expected[i].box) << what << " blob " << i;
        EXPECT_EQ(found[i].points, expected[i].points) << what << " blob " << i;
    }
}

// Random rectangles and specks, some on the border, some touching each other.
cv::Mat random_mask(cv::RNG& random, int width, int height) {
    cv::Mat mask = cv::Mat::zeros(height, width, CV_8UC1);
    const int shapes = random.uniform(0, 30);
    for (int i = 0; i < shapes; ++i) {
        const int x = random.uniform(-5, width), y = random.uniform(-5, height);
        const int w = random.uniform(1, std::max(2, width / 3)), h = random.uniform(1, std::max(2, height / 3));
        const cv::Rect rect(x, y, w, h);
        mask(rect & cv::Rect(0, 0, width, height)).setTo(random.uniform(0, 2) == 0 ? 0 : random.uniform(1, 256));
    }
    cv::Mat specks(height, width, CV_8UC1);
    random.fill(specks, cv::RNG::UNIFORM, 0, 40);
    mask.setTo(255, specks == 0);
    return mask;
}

ofxCvGrayscaleImage image_of(const cv::Mat& mask) {
    ofxCvGrayscaleImage image;
    image.setFromPixels(mask.data, mask.cols, mask.rows);
    return image;
}

struct Size {
    int width, height;
};

void PrintTo(const Size& row, std::ostream* out) { *out << row.width << " x " << row.height; }

class ContourSearch : public testing::TestWithParam<Size> {};

TEST_P(ContourSearch, FindsWhatASearchOfACopyWithAClearedBorderFinds) {
    cv::RNG random(std::uint64_t(GetParam().width) * 1000 + std::uint64_t(GetParam().height));
    ofxCvContourFinder reused;  // one finder for every mask, as a zone keeps its own
    for (int round = 0; round < 40; ++round) {
        const cv::Mat mask = random_mask(random, GetParam().width, GetParam().height);
        ofxCvGrayscaleImage image = image_of(mask);
        const bool holes = round % 3 == 0;
        const int considered = round % 4 == 0 ? 3 : 20;
        const std::string what = "round " + std::to_string(round);

        reused.findContours(image, 10, 153600, considered, holes, true);
        expect_same_blobs(as_plain(reused), plain_search(mask, 10, 153600, considered, holes), what);
        EXPECT_EQ(reused.nBlobs, int(reused.blobs.size())) << what;
        for (const ofxCvBlob& blob : reused.blobs) EXPECT_EQ(blob.nPts, int(blob.pts.size())) << what;
        EXPECT_EQ(image.getPixels(), image_of(mask).getPixels()) << what << ": the input was changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ContourSearch,
                         testing::Values(Size{320, 480}, Size{160, 120}, Size{140, 480}, Size{37, 23}, Size{4, 480},
                                         Size{3, 50}, Size{50, 3}, Size{2, 2}, Size{1, 480}, Size{640, 1}));

// A finder that held blobs before describes each new blob wholly anew.
TEST(ContourSearch, ABlobFoundAfterOthersCarriesNothingOfThem) {
    ofxCvContourFinder reused;
    ofxCvGrayscaleImage busy = image_of([] {
        cv::Mat mask = cv::Mat::zeros(60, 60, CV_8UC1);
        mask(cv::Rect(5, 5, 30, 30)).setTo(255);
        mask(cv::Rect(40, 40, 10, 10)).setTo(255);
        return mask;
    }());
    ASSERT_EQ(reused.findContours(busy, 10, 10000, 20, false), 2);

    // A straight line encloses nothing: its centroid is the origin, as for a finder never used.
    ofxCvGrayscaleImage line = image_of([] {
        cv::Mat mask = cv::Mat::zeros(60, 60, CV_8UC1);
        mask(cv::Rect(10, 20, 1, 8)).setTo(255);
        return mask;
    }());
    ofxCvContourFinder fresh;
    ASSERT_EQ(fresh.findContours(line, -1, 10000, 20, false), 1);
    ASSERT_EQ(reused.findContours(line, -1, 10000, 20, false), 1);

    const ofxCvBlob& blob = reused.blobs[0];
    EXPECT_EQ(blob.area, fresh.blobs[0].area);
    EXPECT_EQ(blob.length, fresh.blobs[0].length);
    EXPECT_EQ(blob.boundingRect, fresh.blobs[0].boundingRect);
    EXPECT_EQ(blob.centroid, ofPoint());
    EXPECT_EQ(blob.centroid, fresh.blobs[0].centroid);
    EXPECT_EQ(blob.hole, fresh.blobs[0].hole);
    EXPECT_EQ(blob.pts, fresh.blobs[0].pts);
    EXPECT_EQ(blob.nPts, fresh.blobs[0].nPts);
}

}  // namespace
