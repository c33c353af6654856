// A panel in a real window: clicks and typing reach its controls, and the panel shows where
// it was placed.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "window_harness.h"

namespace {

using namespace window_harness;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

class Frame {
public:
    explicit Frame(const std::filesystem::path& ppm) {
        std::ifstream file(ppm, std::ios::binary);
        std::string magic;
        int max_value = 0;
        file >> magic >> width_ >> height_ >> max_value;
        file.get();
        pixels_.resize(std::size_t(width_) * height_ * 3);
        file.read(reinterpret_cast<char*>(pixels_.data()), std::streamsize(pixels_.size()));
        if (magic != "P6" || max_value != 255 || !file) width_ = height_ = 0;
    }
    int width() const { return width_; }
    Rgb at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * width_ + x) * 3;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }

private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> pixels_;
};

// The panel at (10, 10): header y 10 to 28, then the rows flag, name, amount, 18 high each.
constexpr int kToggleY = 37, kNameY = 55, kAmountY = 73;
constexpr Rgb kBackground{100, 100, 100};
constexpr Rgb kHeader{40, 70, 130};
constexpr Rgb kRow{45, 45, 45};
constexpr Rgb kFill{40, 170, 220};

class PanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem();
        app_ = std::make_unique<ChildProcess>(std::vector<std::string>{KZ_GUI_WINDOW_APP, frame_path().string()},
                                              folder_.path(), x_server_.display());
        ASSERT_TRUE(app_->started());
        const auto found = find_window(x_server_.display(), app_->pid(), "gui panel window test");
        ASSERT_TRUE(found) << app_->standard_error();
        window_ = *found;
        ASSERT_TRUE(app_->wait_for_line("ready")) << app_->standard_output() << app_->standard_error();
    }
    void TearDown() override {
        if (app_) app_->send_signal(SIGTERM);
        if (app_) app_->wait_for_exit();
    }

    std::filesystem::path frame_path() const { return folder_.path() / "frame.ppm"; }
    Frame saved_frame() {
        EXPECT_TRUE(send_keys(window_, {"s"}));
        const std::string saved = "frame saved " + std::to_string(++frames_saved_);
        EXPECT_TRUE(app_->wait_for_line(saved)) << app_->standard_output();
        return Frame(frame_path());
    }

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
    ASSERT_TRUE(send_keys(window_, {"x", "y", "BackSpace", "z", "Return"}));
    ASSERT_TRUE(app_->wait_for_line("name=abcxz")) << app_->standard_output();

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
    const Frame before = saved_frame();
    ASSERT_EQ(before.width(), 1024);
    EXPECT_EQ(before.at(100, 12), kHeader) << "header, above its title";
    EXPECT_EQ(before.at(20, 37), kRow) << "toggle box, off";
    EXPECT_EQ(before.at(250, 37), kBackground) << "right of the panel";
    EXPECT_EQ(before.at(100, 83), kBackground) << "below the last row";
    EXPECT_EQ(before.at(12, 66), kFill) << "slider fill at its left end";
    EXPECT_EQ(before.at(200, 66), kRow) << "slider beyond its value";
    EXPECT_EQ(before.at(300, 10), (Rgb{255, 0, 0})) << "drawn after the panel: the colour set before it";
    EXPECT_EQ(before.at(305, 15), kBackground) << "drawn after the panel: still outlines only";

    ASSERT_TRUE(send_click(window_, 110, kToggleY));
    ASSERT_TRUE(app_->wait_for_line("flag=1"));
    const Frame after = saved_frame();
    EXPECT_EQ(after.at(20, 37), kFill) << "toggle box, on";
}

}  // namespace
