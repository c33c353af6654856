// Grey images and a contour finder drawn in a real window, for the image window test. It draws
// the same scene in every frame and saves the frames of four stages as binary PPM files; between
// stages it changes one image in the ways a zone does (a direct write, a change flag, an
// assignment), so the test sees when that image reaches its texture.
//
//   opencv_image_window_probe <output folder>
//
// Standard output: "blobs found N" for the finder that sees a blob and for the one that does
// not, then "stage N saved" for each stage, then "frames saved".

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <opencv2/imgproc.hpp>

#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofGraphics.h"
#include "ofxOpenCv.h"
#include "support/probe_output.h"

namespace {

using test_support::report;
using test_support::save_window_frame;

void set_from(ofxCvGrayscaleImage& image, const cv::Mat& grey) { image.setFromPixels(grey.data, grey.cols, grey.rows); }

class ImageWindowApp : public ofBaseApp {
public:
    explicit ImageWindowApp(std::filesystem::path folder) : folder_(std::move(folder)) {}

    void setup() override {
        ofSetWindowTitle("opencv image window probe");

        // 16 x 12 in four quadrants, so that both the order of the columns and of the rows show.
        cv::Mat quadrants(12, 16, CV_8UC1);
        quadrants(cv::Rect(0, 0, 8, 6)).setTo(30);
        quadrants(cv::Rect(8, 0, 8, 6)).setTo(90);
        quadrants(cv::Rect(0, 6, 8, 6)).setTo(160);
        quadrants(cv::Rect(8, 6, 8, 6)).setTo(250);
        set_from(quadrants_, quadrants);

        changing_.allocate(8, 8);
        changing_.getCvImage().setTo(40);
        changing_.flagImageChanged();

        // A mask 140 wide, as a zone clamped at the right edge of the depth image has, holding
        // one filled rectangle: columns 21 to 55, rows 30 to 69.
        cv::Mat mask = cv::Mat::zeros(100, 140, CV_8UC1);
        cv::rectangle(mask, cv::Rect(21, 30, 35, 40), cv::Scalar(255), cv::FILLED);
        set_from(mask_, mask);
        report("blobs found " + std::to_string(finder_with_blob_.findContours(mask_, 10, 140 * 100, 20, false, true)));

        set_from(empty_mask_, cv::Mat::zeros(100, 140, CV_8UC1));
        report("blobs found " + std::to_string(finder_without_blob_.findContours(empty_mask_, 10, 140 * 100, 20, false, true)));
    }

    void update() override {
        ofBackground(100, 100, 100, 255);
        // The changes come before the draw of the stage that shows them.
        if (draw_count_ == kFirstStageDraw) {
            changing_.getCvImage().setTo(160);  // written behind the image's back: not flagged yet
        } else if (draw_count_ == kFirstStageDraw + 1) {
            changing_.flagImageChanged();
        } else if (draw_count_ == kFirstStageDraw + 2) {
            ofPixels pixels;
            pixels.allocate(8, 8, 1);
            pixels.set(90);
            changing_ = pixels;
        }
    }

    void draw() override {
        ++draw_count_;
        ofSetColor(255, 255, 255);
        mask_.draw(20, 300, 320, 200);
        finder_with_blob_.draw(20, 300, 320, 200);
        finder_without_blob_.draw(400, 300, 320, 200);
        // After the finders: their colours, translation and scale must not carry over.
        quadrants_.draw(20, 20, 160, 120);
        changing_.draw(400, 20, 80, 60);
        // Once only, so that its two warnings appear once.
        if (draw_count_ == kFirstStageDraw) never_allocated_.draw(800, 20, 50, 50);
        ofSetColor(255, 0, 0);
        quadrants_.draw(200, 20, 160, 120);

        const int stage = draw_count_ - kFirstStageDraw + 1;
        if (stage >= 1 && stage <= kStages) {
            save_window_frame(folder_ / ("stage-" + std::to_string(stage) + ".ppm"));
            report("stage " + std::to_string(stage) + " saved");
            if (stage == kStages) report("frames saved");
        }
    }

private:
    // The first frames of a new window are left out: the window is still being mapped.
    static constexpr int kFirstStageDraw = 3;
    static constexpr int kStages = 4;

    std::filesystem::path folder_;
    int draw_count_ = 0;
    ofxCvGrayscaleImage quadrants_, changing_, mask_, empty_mask_, never_allocated_;
    ofxCvContourFinder finder_with_blob_, finder_without_blob_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: opencv_image_window_probe <output folder>\n");
        return 2;
    }
    ofSetupOpenGL(1024, 768, OF_WINDOW);
    ofRunApp(std::make_unique<ImageWindowApp>(argv[1]).release());
    return 0;
}
