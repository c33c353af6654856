// How a run ends: by Escape, by the window's close control, by SIGINT or SIGTERM, with a Kinect
// and without one. Every way ends with status 0, closes the Kinect once, and writes no
// settings, even after the operator changed values in both panels without saving.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_harness.h"

namespace {

using namespace app_harness;
using window_harness::count_of;
using window_harness::grey;
using window_harness::index_of;
using window_harness::kBackground;

// Runs the application once for each pairing of a way to end with a Kinect present or absent, and
// compares what it leaves behind with what was there before. The fixture writes the settings and
// records the data folder, then the test starts the run, waits for known pixels, clicks two
// toggles, ends the run and reads its exit status, the Kinect trace and the files. Pixels serve as
// the signal that a step has taken effect, so each wait must come before the step that relies on
// it.
constexpr FramePixel kRed{255, 0, 0};
constexpr FramePixel kBlack{0, 0, 0};

const std::string kSerial = "A00000001";
// This depth and kSceneGrey go together: the scene is built from the one and the pixel expected on
// screen from the other, so change both or neither.
constexpr std::uint16_t kSceneMillimetres = 2500;  // grey 109
constexpr int kSceneGrey = 109;

// Zone 1, selected, so outlined in red: (40, 20) 300 x 200 halved, from (240, 20); top side at y 20.
constexpr int kOutlineX = 300, kOutlineY = 20;
// The toggle rows: enable in the zone panel, draw_enabled in the application panel.
constexpr int kEnableRowX = 110, kEnableRowY = 427;
constexpr int kDrawEnabledRowX = 110, kDrawEnabledRowY = 37;
// A place in the depth view away from the outline.
constexpr int kDepthViewX = 460, kDepthViewY = 170;

const char* const kSettingsFiles[] = {"velmora_settings.json", "change_me/0_1.json"};

enum class Way { Escape, CloseControl, Interrupt, Terminate };

struct Ending {
    Way way;
    bool with_device;
};

// The result becomes part of a test name, where GoogleTest takes only letters, digits and
// underscores, so no spaces here.
std::string name_of(Way way) {
    switch (way) {
        case Way::Escape: return "Escape";
        case Way::CloseControl: return "CloseControl";
        case Way::Interrupt: return "Sigint";
        case Way::Terminate: return "Sigterm";
    }
    return "";
}

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in failure
// messages, so it has to stay in the namespace of Ending.
void PrintTo(const Ending& ending, std::ostream* out) {
    *out << name_of(ending.way) << (ending.with_device ? " with a device" : " without a device");
}

class RunEnding : public ::testing::TestWithParam<Ending> {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem();
        installation_.write_data_file("velmora_settings.json",
                                      application_settings({{"osc_port", std::to_string(receiver_.port())},
                                                            {"selected_zone", "1"},
                                                            {"zone_ammount", "2"}}));
        // kOutlineX and kOutlineY are worked out from this crop and offset, and the first click
        // counts on enable starting at 1, so that it turns the zone off.
        installation_.write_data_file("change_me/0_1.json", zone_settings("0_1", {{"crop_height", "200"},
                                                                                  {"crop_width", "300"},
                                                                                  {"enable", "1"},
                                                                                  {"offset_x", "40"},
                                                                                  {"offset_y", "20"}}));
        // Taken after both files are written and before the run starts, so any later difference
        // comes from the run.
        for (const char* file : kSettingsFiles) files_before_[file] = installation_.read_data_file(file);
        tree_before_ = installation_.tree();
    }

    // A failed ASSERT leaves only this function, which is why the test wraps this call and the
    // other helpers in ASSERT_NO_FATAL_FAILURE.
    void start() {
        SimulatedKinect kinect;
        kinect.devices = GetParam().with_device ? kSerial : "";
        kinect.depth_scene = repeated_scene(depth_frame(kSceneMillimetres));
        run_.emplace(installation_, x_server_, kinect);
        ASSERT_TRUE(run_->window()) << "no window:\n" << run_->process().standard_error();
    }

    // Without a device the depth view stays black.
    static FramePixel depth_view() { return GetParam().with_device ? grey(kSceneGrey) : kBlack; }

    void wait_for(int x, int y, FramePixel colour, const char* what) {
        ASSERT_TRUE(run_->wait_for_pixel(x, y, colour, 20s))
            << what << ": (" << x << ", " << y << ") never showed " << colour << "\n"
            << run_->process().standard_error();
    }

    // Turns zone 1 off in its panel and drawing off in the application panel, saving neither.
    void change_both_panels_without_saving() {
        // Right after the first frame every zone panel still takes input.
        std::this_thread::sleep_for(1s);
        ASSERT_TRUE(run_->click(kEnableRowX, kEnableRowY));
        // With the outline gone, the same pixel shows the depth view behind it: grey with a
        // device, black without. Waiting for it proves that the click changed the value; otherwise
        // the run could end with nothing unsaved and the test would prove little.
        ASSERT_NO_FATAL_FAILURE(wait_for(kOutlineX, kOutlineY, depth_view(), "zone 1's outline gone"));
        ASSERT_TRUE(run_->click(kDrawEnabledRowX, kDrawEnabledRowY));
        ASSERT_NO_FATAL_FAILURE(wait_for(kDepthViewX, kDepthViewY, kBackground, "the depth view gone"));
    }

    // Needs start() to have succeeded, since the window is dereferenced unchecked. It only asks
    // for the end; the test does the waiting.
    void end_the_run() {
        const auto window = run_->window();
        switch (GetParam().way) {
            // The window goes with the press, so no release is sent.
            case Way::Escape: ASSERT_TRUE(window_harness::send_key_press(*window, "Escape")); break;
            case Way::CloseControl: ASSERT_TRUE(window_harness::send_close_request(*window)); break;
            case Way::Interrupt: run_->process().send_signal(SIGINT); break;
            case Way::Terminate: run_->process().send_signal(SIGTERM); break;
        }
    }

    PrivateXServer x_server_;
    Installation installation_;
    UdpReceiver receiver_;
    // Declared after the server, the folder and the receiver, so it is destroyed before them and
    // the run never outlives what it uses.
    std::optional<AppRun> run_;
    std::vector<std::string> tree_before_;
    std::map<std::string, std::string> files_before_;
};

TEST_P(RunEnding, EndsWithStatusZeroClosesTheKinectOnceAndSavesNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(wait_for(kDepthViewX, kDepthViewY, depth_view(), "the depth view"));
    // The outline must be seen red first, or its disappearance after the click would mean nothing.
    ASSERT_NO_FATAL_FAILURE(wait_for(kOutlineX, kOutlineY, kRed, "zone 1's outline, selected"));
    ASSERT_NO_FATAL_FAILURE(change_both_panels_without_saving());

    ASSERT_NO_FATAL_FAILURE(end_the_run());
    const auto status = run_->process().wait_for_exit(20s);
    ASSERT_TRUE(status) << "still running:\n" << run_->process().standard_error();
    // The code alone is not enough: by default SIGINT and SIGTERM kill a process, which then has
    // no exit code of its own.
    EXPECT_TRUE(status->exited && status->code == 0) << window_harness::describe(*status) << "\n"
                                                     << run_->process().standard_error();

    const std::vector<std::string> trace = run_->kinect_trace();
    if (GetParam().with_device) {
        EXPECT_EQ(count_of(trace, "open " + kSerial), 1u);
        EXPECT_EQ(count_of(trace, "stop depth " + kSerial), 1u);
        EXPECT_EQ(count_of(trace, "close " + kSerial), 1u);
        EXPECT_LT(index_of(trace, "open " + kSerial), index_of(trace, "stop depth " + kSerial));
        EXPECT_LT(index_of(trace, "stop depth " + kSerial), index_of(trace, "close " + kSerial));
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.back(), "close " + kSerial) << "nothing reaches the device after it is closed";
    } else {
        EXPECT_EQ(trace, std::vector<std::string>{}) << "no device, nothing opened or closed";
    }

    // The tree shows files added or removed, the loop below a file rewritten in place.
    EXPECT_EQ(installation_.tree(), tree_before_);
    for (const auto& [file, text] : files_before_) EXPECT_EQ(installation_.read_data_file(file), text) << file;
}

// Four ways times two gives eight endings, starting with Escape with a device, then Escape
// without.
std::vector<Ending> every_ending() {
    std::vector<Ending> endings;
    for (const Way way : {Way::Escape, Way::CloseControl, Way::Interrupt, Way::Terminate})
        for (const bool with_device : {true, false}) endings.push_back({way, with_device});
    return endings;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RunEnding, ::testing::ValuesIn(every_ending()),
    [](const ::testing::TestParamInfo<Ending>& info) {
        // Gives names such as EscapeWithADevice, which must differ for each parameter.
        return name_of(info.param.way) + (info.param.with_device ? "WithADevice" : "WithoutADevice");
    });

}  // namespace
