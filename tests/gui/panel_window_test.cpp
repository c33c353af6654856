// A panel in a real window: clicks and typing reach its controls, and the panel shows where
// it was placed.

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "window_harness.h"

namespace {

using namespace window_harness;

// The panel at (10, 10): header y 10 to 28, then the rows flag, name, amount, 18 high each.
constexpr int kToggleY = 37, kNameY = 55, kAmountY = 73;
// Frame pixels are compared for exact equality with these colours, so each probe has to hit a flat
// area and not text or an edge.
constexpr FramePixel kHeader{40, 70, 130};
constexpr FramePixel kRow{45, 45, 45};
constexpr FramePixel kFill{40, 170, 220};

// Runs the test application as a child process on an X server of its own. Input goes in as clicks
// and keys sent to its window; results come back as lines it prints and as a frame it saves to a
// file.
class PanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem();
        app_ = std::make_unique<ChildProcess>(std::vector<std::string>{KZ_GUI_WINDOW_APP, frame_path().string()},
                                              folder_.path(), x_server_.display());
        ASSERT_TRUE(app_->started());
        const auto found = find_window(x_server_.display(), app_->pid(), "gui panel window test");
        // A failed assertion here skips the test body, but TearDown() still runs.
        ASSERT_TRUE(found) << app_->standard_error();
        window_ = *found;
        // The window can be found before the application says it is ready, so input waits for this
        // line.
        ASSERT_TRUE(app_->wait_for_line("ready")) << app_->standard_output() << app_->standard_error();
    }
    void TearDown() override {
        // app_ is still null when SetUp() stopped at the X server check.
        if (app_) app_->send_signal(SIGTERM);
        if (app_) app_->wait_for_exit();
    }

    std::filesystem::path frame_path() const { return folder_.path() / "frame.ppm"; }
    SavedFrame saved_frame() {
        // These checks are EXPECT because a fatal ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(send_keys(window_, {"s"}));
        // The number tells this save from earlier ones: a second call waits for "frame saved 2"
        // and cannot be satisfied by the first line still in the output.
        const std::string saved = "frame saved " + std::to_string(++frames_saved_);
        EXPECT_TRUE(app_->wait_for_line(saved)) << app_->standard_output();
        return SavedFrame(frame_path());
    }

    // Members are destroyed in reverse order, so the process object goes before the folder and the
    // X server it uses.
    PrivateXServer x_server_;
    TempFolder folder_;
    std::unique_ptr<ChildProcess> app_;
    XWindow window_;
    int frames_saved_ = 0;
};

TEST_F(PanelWindowTest, ClicksAndTypingAssignTheBoundParameters) {
    ASSERT_TRUE(send_click(window_, 110, kToggleY));
    ASSERT_TRUE(app_->wait_for_line("flag=1")) << app_->standard_output();

    ASSERT_TRUE(send_click(window_, 110, kNameY));
    // The name starts as "abc" with the caret at its end: x and y give "abcxy", BackSpace leaves
    // "abcx", z makes "abcxz", and Return assigns it.
    ASSERT_TRUE(send_keys(window_, {"x", "y", "BackSpace", "z", "Return"}));
    ASSERT_TRUE(app_->wait_for_line("name=abcxz")) << app_->standard_output();

    // The slider starts at x 10 and moves one unit per pixel here, so 150 pixels in means 150.
    ASSERT_TRUE(send_click(window_, 10 + 150, kAmountY));
    // Input is handled in order: once the toggle's second click shows, the slider's release has.
    ASSERT_TRUE(send_click(window_, 110, kToggleY));
    ASSERT_TRUE(app_->wait_for_line("flag=0")) << app_->standard_output();

    const std::vector<std::string> lines = app_->output_lines();
    EXPECT_EQ(count_of(lines, "flag=1"), 1u);
    EXPECT_EQ(count_of(lines, "name=abcxz"), 1u);
    EXPECT_EQ(count_of(lines, "amount=150"), 2u) << "a click without motion assigns at the press and the release";
    EXPECT_EQ(count_of(lines, "name=abcx"), 0u) << "typing assigns nothing";
}

TEST_F(PanelWindowTest, ShowsTheHeaderRowsAndTheToggleState) {
    const SavedFrame before = saved_frame();
    ASSERT_EQ(before.width(), 1024);
    EXPECT_EQ(before.at(100, 12), kHeader) << "header, above its title";
    EXPECT_EQ(before.at(20, 37), kRow) << "toggle box, off";
    EXPECT_EQ(before.at(250, 37), kBackground) << "right of the panel";
    EXPECT_EQ(before.at(100, 83), kBackground) << "below the last row";
    // The amount row spans y 64 to 82, so y 66 lies just under its top edge.
    EXPECT_EQ(before.at(12, 66), kFill) << "slider fill at its left end";
    EXPECT_EQ(before.at(200, 66), kRow) << "slider beyond its value";
    // This pixel and the next show that drawing the panel leaves the colour and the no-fill
    // setting as they were.
    EXPECT_EQ(before.at(300, 10), (FramePixel{255, 0, 0})) << "drawn after the panel: the colour set before it";
    EXPECT_EQ(before.at(305, 15), kBackground) << "drawn after the panel: still outlines only";

    ASSERT_TRUE(send_click(window_, 110, kToggleY));
    ASSERT_TRUE(app_->wait_for_line("flag=1"));
    const SavedFrame after = saved_frame();
    EXPECT_EQ(after.at(20, 37), kFill) << "toggle box, on";
}

}  // namespace
