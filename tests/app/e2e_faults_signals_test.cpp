// A termination signal that comes while the operator is dragging the zone_ammount slider, the
// button still held: the run ends with status 0 and writes nothing, though the drag has set
// zone_ammount anew at every motion.

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app_harness.h"

namespace {

using namespace app_harness;

constexpr int kZoneAmmountRowY = 145;
// The slider maps 1 + (x - 10) * 15 / 200: from 14 zones at x 190 down to 3 at x 40.
constexpr int kDragFromX = 190;
const std::vector<int> kDragThroughX{160, 120, 80, 40};
constexpr std::size_t kThreeZoneMessageBytes = 36;

const char* const kSettingsFiles[] = {"velmora_settings.json", "change_me/0_1.json"};

struct Signal {
    int number;
    const char* name;
};

void PrintTo(const Signal& signal, std::ostream* out) { *out << signal.name; }

class SignalMidDrag : public ::testing::TestWithParam<Signal> {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem();
        installation_.write_data_file("velmora_settings.json",
                                      application_settings({{"osc_port", std::to_string(receiver_.port())},
                                                            {"selected_zone", "1"}}));
        installation_.write_data_file("change_me/0_1.json", zone_settings("0_1", {{"offset_x", "40"}}));
        for (const char* file : kSettingsFiles) files_before_[file] = installation_.read_data_file(file);
        tree_before_ = installation_.tree();
    }

    PrivateXServer x_server_;
    Installation installation_;
    UdpReceiver receiver_;
    std::vector<std::string> tree_before_;
    std::map<std::string, std::string> files_before_;
};

TEST_P(SignalMidDrag, EndsWithStatusZeroAndTouchesNoSettingsFile) {
    AppRun run(installation_, x_server_);
    const auto window = run.window();
    ASSERT_TRUE(window) << "no window:\n" << run.process().standard_error();
    ASSERT_TRUE(receiver_.receive(15s)) << run.process().standard_error();
    // The first frames still count every zone panel as drawn; input waits until they are past.
    std::this_thread::sleep_for(1s);

    ASSERT_TRUE(window_harness::send_button(*window, kDragFromX, kZoneAmmountRowY, 1, true));
    for (const int x : kDragThroughX) {
        ASSERT_TRUE(window_harness::send_pointer_motion(*window, x, kZoneAmmountRowY));
        std::this_thread::sleep_for(50ms);
    }
    // The motions have reached the slider once the messages carry three zones.
    bool three_zones = false;
    for (int i = 0; i < 300 && !three_zones; ++i) {
        const auto datagram = receiver_.receive(5s);
        ASSERT_TRUE(datagram) << run.process().standard_error();
        three_zones = datagram->size() == kThreeZoneMessageBytes;
    }
    ASSERT_TRUE(three_zones) << "the drag never reached three zones";

    run.process().send_signal(GetParam().number);
    const auto status = run.process().wait_for_exit(20s);
    ASSERT_TRUE(status) << "still running:\n" << run.process().standard_error();
    EXPECT_TRUE(status->exited && status->code == 0) << window_harness::describe(*status);

    EXPECT_EQ(installation_.tree(), tree_before_);
    for (const char* file : kSettingsFiles) EXPECT_EQ(installation_.read_data_file(file), files_before_[file]) << file;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalMidDrag,
                         ::testing::Values(Signal{SIGHUP, "Sighup"}, Signal{SIGQUIT, "Sigquit"}, Signal{SIGTERM, "Sigterm"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
