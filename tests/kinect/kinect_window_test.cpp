// What the Kinect's views show in a real window: the depth view black until the first depth
// frame and then the scene's grey levels, the colour view only when colour was asked for at
// init. Runs over the simulated libfreenect, whose scene the test writes.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scene_file.h"
#include "window_harness.h"

namespace {

using namespace window_harness;

constexpr FramePixel kBlack{0, 0, 0};
// Three different channel values, so that red and blue swapped on the way to the window would
// show.
constexpr FramePixel kSceneColour{200, 120, 40};

// The depth scene: five bands of 128 columns over rows 0 to 359, one distance under them.
constexpr std::uint16_t kBandMillimetres[] = {1200, 2500, 0, 300, 4500};
constexpr std::uint16_t kBottomMillimetres = 1800;
// Row 360 of the image is drawn at window row 10 + 360 / 2 = 190, so of the sampled rows 10 and
// 100 fall in the bands, 220 and 249 below them.
constexpr int kBottomFirstRow = 360;

// Fills the image row by row. Column / 128 gives 0 to 4 across the 640 columns, and from
// kBottomFirstRow on the bottom distance replaces the bands.
std::vector<std::uint16_t> depth_scene_frame() {
    std::vector<std::uint16_t> millimetres(640 * 480);
    for (int row = 0; row < 480; ++row)
        for (int column = 0; column < 640; ++column)
            millimetres[std::size_t(row) * 640 + column] =
                row >= kBottomFirstRow ? kBottomMillimetres : kBandMillimetres[column / 128];
    return millimetres;
}

// A window pixel (x, y) shows image column (x - 220) * 2 and row (y - 10) * 2. So (252, 100) is
// column 64, row 180: the middle of the first band, away from edges where scaling could mix two
// distances.
struct PixelCase {
    int x, y;
    // The expected levels fall evenly from 255 at 500 mm to 0 at 4000 mm: 1200 mm gives (4000 -
    // 1200) * 255 / 3500 = 204, and 2500 mm gives 109. A distance of 0 is no reading and shows
    // black, not the brightest level.
    int depth_level;  // the grey level the depth view shows there once frames flow
    const char* what;
};

// The depth view at (220, 10), 320 x 240: the 640 x 480 image at half size, each band 64 wide.
const PixelCase kDepthView[] = {
    {252, 100, 204, "1200 mm"},
    {316, 100, 109, "2500 mm"},
    {380, 100, 0, "no reading"},
    {444, 100, 255, "300 mm, nearer than 500 mm"},
    {508, 100, 0, "4500 mm, farther than 4000 mm"},
    {380, 220, 160, "1800 mm, the bottom rows"},
    {220, 10, 204, "first pixel of the view"},
    {539, 249, 160, "last pixel of the view"},
};

// Has no expected level, unlike PixelCase, because all places of one table must show the same
// colour.
struct Place {
    int x, y;
    const char* what;
};

// Around the depth view, the background stays.
const Place kAroundTheDepthView[] = {
    {219, 100, "left of the depth view"},
    {540, 100, "right of the depth view"},
    {380, 250, "below the depth view"},
    {380, 9, "above the depth view"},
};

// The colour view's place, (620, 10), 320 x 240.
const Place kColourView[] = {
    {620, 10, "first pixel of the colour view"},
    {780, 130, "middle of the colour view"},
    {939, 249, "last pixel of the colour view"},
};

Scene colour_scene() {
    Scene scene;
    scene.channels = 3;
    std::vector<std::uint8_t> frame;
    const std::uint8_t red = kSceneColour.r, green = kSceneColour.g, blue = kSceneColour.b;
    // Red, green and blue bytes lie side by side for each pixel, 921600 bytes in all.
    for (int pixel = 0; pixel < 640 * 480; ++pixel) frame.insert(frame.end(), {red, green, blue});
    scene.frames.push_back(std::move(frame));
    return scene;
}

// The parameter says whether the probe asks for colour. SetUp runs the probe to its end, so the
// tests compare two finished pictures and need no timing of their own.
class KinectWindowTest : public ::testing::TestWithParam<bool> {
protected:
    bool colour_requested() const { return GetParam(); }

    // Writes both scenes, runs the probe on a private X server until it has saved its second
    // picture, stops it and loads the pictures. A fatal failure here makes Google Test skip the
    // test body, so the bodies may dereference before_ and after_ unchecked.
    void SetUp() override {
        ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem();
        Scene depth;
        depth.frames.push_back(depthFrameBytes(depth_scene_frame()));
        const auto depth_path = folder_.path() / "depth.kzs", colour_path = folder_.path() / "colour.kzs";
        // writeScene() returns a description of the failure, and an empty string on success.
        ASSERT_EQ(writeScene(depth_path.string(), depth), "");
        ASSERT_EQ(writeScene(colour_path.string(), colour_scene()), "");

        // The colour scene is offered in both runs, so an empty colour view without the request
        // cannot come from a missing scene.
        ChildProcess probe({KZ_KINECT_WINDOW_PROBE, folder_.path().string(), colour_requested() ? "colour" : "no-colour"},
                           folder_.path(), x_server_.display(),
                           {"LD_LIBRARY_PATH=" KZ_SIMKINECT_DIR, "KZ_SIM_DEVICES=A00001",
                            "KZ_SIM_DEPTH_SCENE=" + depth_path.string(), "KZ_SIM_COLOR_SCENE=" + colour_path.string()});
        // The result is kept and asserted later, so that the probe is stopped and its output
        // collected for the failure message even when the wait times out.
        const bool saved = probe.wait_for_line("after saved", 20s);
        probe.send_signal(SIGTERM);
        const auto status = probe.wait_for_exit();
        standard_output_ = probe.standard_output();
        standard_error_ = probe.standard_error();
        // The probe must also end with code 0 after SIGTERM. This comes before the pictures are
        // loaded, as they need not exist when the probe failed.
        ASSERT_TRUE(saved && status && status->exited && status->code == 0)
            << "the probe did not save its frames and end:\n" << standard_output_ << standard_error_;
        before_.emplace(folder_.path() / "before.ppm");
        after_.emplace(folder_.path() / "after.ppm");
        // The pixel coordinates in the tables hold only for a window of this size.
        for (const SavedFrame* frame : {&*before_, &*after_}) {
            ASSERT_EQ(frame->width(), 1024);
            ASSERT_EQ(frame->height(), 768);
        }
    }

    PrivateXServer x_server_;
    TempFolder folder_;
    std::string standard_output_, standard_error_;
    std::optional<SavedFrame> before_, after_;  // before the device opened; once frames came
};

// Runs with and without colour and expects the same depth view in both.
TEST_P(KinectWindowTest, DepthViewIsBlackBeforeTheFirstFrameThenShowsTheSceneInGrey) {
    for (const auto& pixel : kDepthView) {
        EXPECT_EQ(before_->at(pixel.x, pixel.y), kBlack) << "before the first frame, " << pixel.what;
        EXPECT_EQ(after_->at(pixel.x, pixel.y), grey(pixel.depth_level)) << "after frames came, " << pixel.what;
    }
    for (const auto& pixel : kAroundTheDepthView) {
        EXPECT_EQ(before_->at(pixel.x, pixel.y), kBackground) << pixel.what;
        EXPECT_EQ(after_->at(pixel.x, pixel.y), kBackground) << pixel.what;
    }
}

TEST_P(KinectWindowTest, ColourViewShowsTheColourSceneOnlyWhenColourWasRequested) {
    // With colour requested, the view is drawn black until a frame comes; without it, nothing is
    // drawn and the background stays in both pictures.
    const FramePixel before = colour_requested() ? kBlack : kBackground;
    const FramePixel after = colour_requested() ? kSceneColour : kBackground;
    for (const auto& pixel : kColourView) {
        EXPECT_EQ(before_->at(pixel.x, pixel.y), before) << "before the first frame, " << pixel.what;
        EXPECT_EQ(after_->at(pixel.x, pixel.y), after) << "after frames came, " << pixel.what;
    }
    // The view covers columns 620 to 939, so 619 and 940 are the nearest columns outside it.
    EXPECT_EQ(before_->at(619, 130), kBackground) << "left of the colour view";
    EXPECT_EQ(after_->at(940, 130), kBackground) << "right of the colour view";
    // The probe calls draw() for the colour view in this run too, so a warning about the stream
    // that was not requested would turn up in its output.
    if (!colour_requested()) {
        EXPECT_EQ(standard_output_.find("[warning]"), std::string::npos) << "drawing no colour view logs nothing:\n"
                                                                               << standard_output_;
        EXPECT_EQ(standard_error_, "");
    }
}

INSTANTIATE_TEST_SUITE_P(ColourAtInit, KinectWindowTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ColourRequested" : "ColourNotRequested";
                         });

}  // namespace
