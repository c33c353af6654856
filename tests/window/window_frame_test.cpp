// What the window shows: one frame of a known scene, read back from the window and checked
// pixel by pixel.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "window_harness.h"

namespace {

using namespace window_harness;

constexpr FramePixel kGreen{0, 255, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

struct PixelCase {
    int x, y;
    FramePixel expected;
    int tolerance;
    const char* what;
};

// The scene is drawn by window_probe's FrameApp.
const PixelCase kScene[] = {
    {0, 767, kBackground, 0, "background grey 100, bottom-left corner"},
    {1023, 0, kBackground, 0, "background grey 100, top-right corner"},
    // A 4x2 grey texture at (100, 100), drawn white: its bytes unchanged.
    {100, 100, {0, 0, 0}, 0, "grey texel 0"},
    {101, 100, {50, 50, 50}, 0, "grey texel 1"},
    {103, 100, {255, 255, 255}, 0, "grey texel 3"},
    {100, 101, {10, 10, 10}, 0, "grey texel 4, second row"},
    {103, 101, {40, 40, 40}, 0, "grey texel 7"},
    {104, 100, kBackground, 0, "right of the grey texture"},
    {100, 102, kBackground, 0, "below the grey texture"},
    // A 2x2 RGB texture at (200, 100).
    {200, 100, kRed, 0, "RGB texel red"},
    {201, 100, kGreen, 0, "RGB texel green"},
    {200, 101, kBlue, 0, "RGB texel blue"},
    {201, 101, kWhite, 0, "RGB texel white"},
    // The grey texture again at (100, 110), drawn red: multiplied by the colour.
    {101, 110, {50, 0, 0}, 0, "grey texel 1 tinted red"},
    {103, 110, {255, 0, 0}, 0, "grey texel 3 tinted red"},
    // A 2x1 texture (0, 255) stretched to 40x20 at (300, 100).
    {305, 110, {0, 0, 0}, 0, "stretched ramp, left"},
    {320, 110, {134, 134, 134}, 2, "stretched ramp, middle: the two texels blended"},
    {335, 119, kWhite, 0, "stretched ramp, right"},
    {340, 110, kBackground, 0, "right of the stretched ramp"},
    // Green 10x6 outline at (400, 100): exactly the border pixels of that rectangle.
    {400, 100, kGreen, 0, "outline top-left"},
    {409, 100, kGreen, 0, "outline top-right"},
    {409, 105, kGreen, 0, "outline bottom-right"},
    {400, 105, kGreen, 0, "outline bottom-left"},
    {405, 100, kGreen, 0, "outline top side"},
    {409, 103, kGreen, 0, "outline right side"},
    {405, 105, kGreen, 0, "outline bottom side"},
    {400, 103, kGreen, 0, "outline left side"},
    {405, 103, kBackground, 0, "outline inside"},
    {410, 100, kBackground, 0, "outline right of it"},
    {405, 106, kBackground, 0, "outline below it"},
    {405, 99, kBackground, 0, "outline above it"},
    {399, 103, kBackground, 0, "outline left of it"},
    // Red outline (0, 150, 160, 240) under a translation by (220, 10), in a style save.
    {220, 160, kRed, 0, "translated outline top-left"},
    {379, 399, kRed, 0, "translated outline bottom-right"},
    {300, 399, kRed, 0, "translated outline bottom side"},
    {380, 300, kBackground, 0, "right of the translated outline"},
    {300, 400, kBackground, 0, "below the translated outline"},
    // Then, style restored (green), a further translation by (280, 90) and scale 2: (0, 0, 5, 5).
    {500, 100, kGreen, 0, "scaled outline top-left"},
    {509, 109, kGreen, 0, "scaled outline bottom-right"},
    {505, 105, kBackground, 0, "scaled outline inside"},
    {510, 105, kBackground, 0, "right of the scaled outline"},
    // Blue filled squares; the second one after a style save and restore around a no-fill.
    {600, 100, kBlue, 0, "filled square corner"},
    {609, 109, kBlue, 0, "filled square far corner"},
    {610, 105, kBackground, 0, "right of the filled square"},
    {625, 105, kBlue, 0, "fill and colour restored by the style restore"},
    // A white line from (700, 100) to (720, 100): one pixel row.
    {700, 100, kWhite, 0, "line start"},
    {710, 100, kWhite, 0, "line middle"},
    {710, 99, kBackground, 0, "above the line"},
    {710, 101, kBackground, 0, "below the line"},
};

// One run of the probe for the whole suite: the frame, its output, or what went wrong.
struct FrameRun {
    PrivateXServer x_server;
    TempFolder folder;
    std::string problem;
    std::string standard_output;
    std::string standard_error;
    std::optional<SavedFrame> frame;
};

class WindowFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = std::make_unique<FrameRun>();
        run_->problem = run_->x_server.problem();
        if (!run_->problem.empty()) return;
        const auto ppm = run_->folder.path() / "frame.ppm";
        ChildProcess probe({KZ_WINDOW_PROBE, "frame", ppm.string()}, run_->folder.path(), run_->x_server.display());
        const bool saved = probe.wait_for_line("frame saved");
        probe.send_signal(SIGTERM);
        const auto status = probe.wait_for_exit();
        run_->standard_output = probe.standard_output();
        run_->standard_error = probe.standard_error();
        if (!saved || !status || !status->exited || status->code != 0) {
            run_->problem = "the probe did not save its frame and end:\n" + run_->standard_output + run_->standard_error;
            return;
        }
        run_->frame.emplace(ppm);
    }
    static void TearDownTestSuite() { run_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(run_->problem.empty()) << run_->problem;
        ASSERT_EQ(frame().width(), 1024);
        ASSERT_EQ(frame().height(), 768);
    }

    static const SavedFrame& frame() { return *run_->frame; }
    static inline std::unique_ptr<FrameRun> run_;
};

TEST_F(WindowFrame, ShowsTheSceneAtItsPixels) {
    for (const auto& pixel : kScene) {
        const FramePixel seen = frame().at(pixel.x, pixel.y);
        const bool close_enough = std::abs(seen.r - pixel.expected.r) <= pixel.tolerance &&
                                  std::abs(seen.g - pixel.expected.g) <= pixel.tolerance &&
                                  std::abs(seen.b - pixel.expected.b) <= pixel.tolerance;
        EXPECT_TRUE(close_enough) << pixel.what << " at (" << pixel.x << ", " << pixel.y << "): " << seen
                                  << ", expected " << pixel.expected;
    }
}

TEST_F(WindowFrame, DrawsTextWithinItsMeasuredBox) {
    std::smatch sizes;
    ASSERT_TRUE(std::regex_search(run_->standard_output, sizes, std::regex("text width=(\\d+) line height=(\\d+)")));
    const int width = std::stoi(sizes[1]);
    const int line_height = std::stoi(sizes[2]);
    EXPECT_GE(line_height, 12);
    EXPECT_LE(line_height, 18);
    EXPECT_LT(width, 180) << "a label this long must fit a 200-pixel panel";

    // "Zone 12 kinect_id" with its baseline at (100, 600).
    const int left = 100, right = 100 + width, top = 600 - line_height, bottom = 600 + line_height / 2;
    int inked = 0, stray = 0;
    for (int y = top - 10; y < bottom + 10; ++y) {
        for (int x = left - 10; x < right + 10; ++x) {
            const bool ink = !(frame().at(x, y) == kBackground);
            const bool inside = x >= left && x < right && y >= top && y < bottom;
            (inside ? inked : stray) += ink ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 100) << "hardly any text drawn";
    EXPECT_EQ(stray, 0) << "text drawn outside its measured box";
    // The glyphs reach from the left edge to near the right edge of the box.
    bool ink_near_left = false, ink_near_right = false;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < left + 3; ++x) ink_near_left |= !(frame().at(x, y) == kBackground);
        for (int x = right - 8; x < right; ++x) ink_near_right |= !(frame().at(x, y) == kBackground);
    }
    EXPECT_TRUE(ink_near_left);
    EXPECT_TRUE(ink_near_right);
}

TEST_F(WindowFrame, WarnsOnStandardOutputWhenAnUnallocatedTextureIsDrawn) {
    EXPECT_NE(run_->standard_output.find("[warning] ofGLRenderer: draw(): texture is not allocated\n"), std::string::npos)
        << run_->standard_output;
    EXPECT_EQ(run_->standard_error.find("texture is not allocated"), std::string::npos);
}

}  // namespace
