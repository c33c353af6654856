// What grey images and the contour finder show in a real window: each image stretched to its
// rectangle in the current colour, uploaded again only once it is known to have changed, and
// the blobs outlined over the image they were found in, at its scale.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "window_harness.h"

namespace {

using namespace window_harness;

constexpr FramePixel kBoundingRectangle{221, 0, 204};
constexpr FramePixel kContour{0, 255, 255};

constexpr FramePixel red(int level) { return {level, 0, 0}; }

struct PixelCase {
    int x, y;
    FramePixel expected;
    const char* what;
};

// The probe's scene, the same in every stage.
const PixelCase kScene[] = {
    // Quadrants 30 | 90 over 160 | 250, 16 x 12 stretched to 160 x 120 at (20, 20), in white.
    {60, 50, grey(30), "top-left quadrant"},
    {140, 50, grey(90), "top-right quadrant"},
    {60, 110, grey(160), "bottom-left quadrant"},
    {140, 110, grey(250), "bottom-right quadrant"},
    {20, 20, grey(30), "first pixel of the stretched image"},
    {179, 139, grey(250), "last pixel of the stretched image"},
    {180, 80, kBackground, "right of the stretched image"},
    {100, 140, kBackground, "below the stretched image"},
    {19, 80, kBackground, "left of the stretched image"},
    {100, 19, kBackground, "above the stretched image"},
    // The same image at (200, 20) under ofSetColor(255, 0, 0): every level kept in red only.
    {240, 50, red(30), "tinted top-left quadrant"},
    {320, 50, red(90), "tinted top-right quadrant"},
    {240, 110, red(160), "tinted bottom-left quadrant"},
    {320, 110, red(250), "tinted bottom-right quadrant"},
    // A 140 x 100 mask with a filled rectangle at columns 21-55, rows 30-69, drawn at (20, 300)
    // as 320 x 200 (scale 16/7 across, 2 down) with its finder's blob over it at the same size.
    // The bounding rectangle spans columns 68-147 and rows 360-439 of the window.
    {147, 400, kBoundingRectangle, "bounding rectangle, right side"},
    {108, 439, kBoundingRectangle, "bounding rectangle, bottom side"},
    {147, 360, kBoundingRectangle, "bounding rectangle, top-right corner"},
    {68, 439, kBoundingRectangle, "bounding rectangle, bottom-left corner"},
    // The contour runs through the centres of the blob's outermost pixels, inside the
    // rectangle's right and bottom sides and over its left side.
    {146, 400, kContour, "contour, right side"},
    {108, 438, kContour, "contour, bottom side"},
    {68, 400, kContour, "contour, left side"},
    // The image under the overlay: the blob's edges where the rectangle's sides are.
    {108, 400, grey(255), "blob inside"},
    {70, 400, grey(255), "blob, two pixels inside the left side"},
    {145, 400, grey(255), "blob, two pixels inside the right side"},
    {108, 362, grey(255), "blob, two pixels inside the top side"},
    {66, 400, grey(0), "mask, two pixels outside the left side"},
    {149, 400, grey(0), "mask, two pixels outside the right side"},
    {108, 358, grey(0), "mask, two pixels outside the top side"},
    {108, 441, grey(0), "mask, two pixels outside the bottom side"},
    {339, 499, grey(0), "last pixel of the stretched mask"},
    {340, 400, kBackground, "right of the stretched mask"},
};

struct Region {
    int left, top, right, bottom;  // right and bottom excluded
    const char* what;
};

// Places where something is drawn that must show nothing.
const Region kNothingDrawn[] = {
    {400, 300, 720, 500, "a finder that found no blob"},
    {800, 20, 850, 70, "an image never allocated"},
};

struct StageCase {
    int stage;
    int level;
    const char* what;
};

// An 8 x 8 image of level 40 at (400, 20), 80 x 60, changed between the stages.
const StageCase kChangingImage[] = {
    {1, 40, "as first drawn"},
    {2, 40, "written directly without a change flag: the texture keeps the content it had"},
    {3, 160, "after flagImageChanged: the direct write shows"},
    {4, 90, "after assigning new pixels"},
};

constexpr int kStages = 4;

// One run of the probe for the whole suite: its frames, its output, or what went wrong.
struct ProbeRun {
    PrivateXServer x_server;
    TempFolder folder;
    std::string problem;
    std::string standard_output;
    std::string standard_error;
    std::vector<SavedFrame> stages;  // stage n at n - 1
};

class ImageWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = std::make_unique<ProbeRun>();
        run_->problem = run_->x_server.problem();
        if (!run_->problem.empty()) return;
        ChildProcess probe({KZ_OPENCV_IMAGE_WINDOW_PROBE, run_->folder.path().string()}, run_->folder.path(),
                           run_->x_server.display());
        const bool saved = probe.wait_for_line("frames saved");
        probe.send_signal(SIGTERM);
        const auto status = probe.wait_for_exit();
        run_->standard_output = probe.standard_output();
        run_->standard_error = probe.standard_error();
        if (!saved || !status || !status->exited || status->code != 0) {
            run_->problem = "the probe did not save its frames and end:\n" + run_->standard_output + run_->standard_error;
            return;
        }
        for (int stage = 1; stage <= kStages; ++stage)
            run_->stages.emplace_back(run_->folder.path() / ("stage-" + std::to_string(stage) + ".ppm"));
    }
    static void TearDownTestSuite() { run_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(run_->problem.empty()) << run_->problem;
        for (const SavedFrame& frame : run_->stages) {
            ASSERT_EQ(frame.width(), 1024);
            ASSERT_EQ(frame.height(), 768);
        }
    }

    static const SavedFrame& stage(int number) { return run_->stages.at(std::size_t(number - 1)); }
    static std::vector<std::string> output_lines() {
        std::vector<std::string> lines;
        std::istringstream stream(run_->standard_output);
        for (std::string line; std::getline(stream, line);) lines.push_back(line);
        return lines;
    }

    static inline std::unique_ptr<ProbeRun> run_;
};

TEST_F(ImageWindowTest, ShowsImagesAndBlobOverlayAtTheirPixels) {
    const auto lines = output_lines();
    ASSERT_LT(index_of(lines, "blobs found 1"), index_of(lines, "blobs found 0"))
        << "the probe's finders must see one blob and none:\n" << run_->standard_output;
    for (const auto& pixel : kScene) {
        EXPECT_EQ(stage(1).at(pixel.x, pixel.y), pixel.expected) << pixel.what << " at (" << pixel.x << ", " << pixel.y << ")";
    }
}

TEST_F(ImageWindowTest, DrawsNothingForAnEmptyFinderOrAnUnallocatedImage) {
    for (const auto& region : kNothingDrawn) {
        int drawn = 0;
        for (int y = region.top; y < region.bottom; ++y)
            for (int x = region.left; x < region.right; ++x) drawn += stage(1).at(x, y) == kBackground ? 0 : 1;
        EXPECT_EQ(drawn, 0) << region.what << ": pixels other than the background";
    }
}

TEST_F(ImageWindowTest, UploadsAnImageOnlyOnceItIsKnownToHaveChanged) {
    for (const auto& change : kChangingImage) {
        EXPECT_EQ(stage(change.stage).at(440, 50), grey(change.level)) << "stage " << change.stage << ": " << change.what;
    }
}

TEST_F(ImageWindowTest, WarnsTwiceOnStandardOutputWhenAnUnallocatedImageIsDrawn) {
    const auto lines = output_lines();
    const std::string image_warning = "[warning] ofxCvImage: updateTexture(): image not allocated";
    const std::string texture_warning = "[warning] ofGLRenderer: draw(): texture is not allocated";
    EXPECT_EQ(count_of(lines, image_warning), 1u) << run_->standard_output;
    EXPECT_EQ(count_of(lines, texture_warning), 1u) << run_->standard_output;
    EXPECT_EQ(index_of(lines, image_warning) + 1, index_of(lines, texture_warning)) << "the image's warning, then the texture's";
    EXPECT_EQ(run_->standard_error.find("not allocated"), std::string::npos) << run_->standard_error;
}

}  // namespace
