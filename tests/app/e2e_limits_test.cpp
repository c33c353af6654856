// Out-of-range values from a hand-edited application settings file: the run goes on, the
// presence message never names more than the 16 zones there are, and the window still shows
// the application panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app_harness.h"

namespace {

using namespace app_harness;
using window_harness::kBackground;

// One person in the left half, at 1500 mm: every zone at its defaults counts one.
std::vector<std::uint8_t> one_person() { return depth_frame(3500, {{100, 100, 60, 200, 1500}}); }

bool names(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.find(text) != std::string::npos; });
}

class HandEditedSettings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem(); }

    // Starts a run with these members in the application file, sending to the receiver.
    void start(std::vector<std::pair<std::string, std::string>> members) {
        members.emplace_back("osc_port", std::to_string(receiver_.port()));
        installation_.write_data_file("velmora_settings.json", application_settings(members));
        SimulatedKinect kinect;
        kinect.depth_scene = repeated_scene(one_person());
        kinect.frames_per_second = 10;
        run_.emplace(installation_, x_server_, kinect);
    }

    std::vector<std::string> datagrams(std::size_t count) {
        std::vector<std::string> received;
        while (received.size() < count) {
            auto datagram = receiver_.receive(received.empty() ? 20s : 5s);
            if (!datagram) break;
            received.push_back(std::move(*datagram));
        }
        return received;
    }

    bool still_running() { return !run_->process().wait_for_exit(0ms); }

    std::vector<std::string> both_streams() const {
        auto lines = run_->output_lines();
        for (auto& line : run_->error_lines()) lines.push_back(std::move(line));
        return lines;
    }

    PrivateXServer x_server_;
    Installation installation_;
    UdpReceiver receiver_;
    std::optional<AppRun> run_;
};

TEST_F(HandEditedSettings, MoreZonesThanThereAreSendsSixteenCounts) {
    start({{"zone_ammount", "20"}});

    const auto received = datagrams(3);
    ASSERT_EQ(received.size(), 3u) << run_->process().standard_error();
    for (const auto& datagram : received)
        EXPECT_EQ(datagram, presence_datagram(std::vector<std::int32_t>(16, 1)))
            << testing::PrintToString(presence_counts(datagram));
    EXPECT_TRUE(still_running());

    const auto lines = both_streams();
    EXPECT_TRUE(names(lines, "change_me/0_16.json")) << "zone 16 was never set up";
    EXPECT_FALSE(names(lines, "0_17.json"));
}

class NoActiveZone : public HandEditedSettings, public ::testing::WithParamInterface<std::string> {};

TEST_P(NoActiveZone, SendsMessagesWithoutCountsAndReadsNoZoneFile) {
    start({{"zone_ammount", GetParam()}});

    const auto received = datagrams(3);
    ASSERT_EQ(received.size(), 3u) << run_->process().standard_error();
    for (const auto& datagram : received) EXPECT_EQ(datagram, presence_datagram({}));
    EXPECT_TRUE(still_running());
    // No zone file exists, so reading any one would log it as missing.
    EXPECT_FALSE(names(both_streams(), "change_me/0_"));
}

// A name for a test case: "-1" becomes "minus_1".
std::string case_name(const std::string& key, const std::string& value) {
    return key + "_" + (value[0] == '-' ? "minus_" + value.substr(1) : value);
}

INSTANTIATE_TEST_SUITE_P(Amounts, NoActiveZone, ::testing::Values("0", "-1"),
                         [](const auto& info) { return case_name("zone_ammount", info.param); });

struct SelectionCase {
    std::string selected_zone;
    bool zone_panel_shown;
};

void PrintTo(const SelectionCase& selection, std::ostream* out) { *out << "selected_zone " << selection.selected_zone; }

class SelectedZoneFromTheFile : public HandEditedSettings, public ::testing::WithParamInterface<SelectionCase> {};

// A point inside each panel's header row, clear of its title and icons.
constexpr int kHeaderX = 100, kApplicationHeaderY = 19, kZoneHeaderY = 409;

TEST_P(SelectedZoneFromTheFile, TheRunGoesOnAndOnlyARealZoneShowsItsPanel) {
    start({{"selected_zone", GetParam().selected_zone}});
    ASSERT_TRUE(run_->window()) << run_->process().standard_error();

    // Messages that keep coming show the frames still run; by then many were drawn.
    const auto received = datagrams(5);
    ASSERT_EQ(received.size(), 5u) << run_->process().standard_error();
    for (const auto& datagram : received)
        EXPECT_EQ(datagram, presence_datagram(std::vector<std::int32_t>(16, 1)))
            << testing::PrintToString(presence_counts(datagram));
    EXPECT_TRUE(still_running());

    const auto frame = run_->capture();
    ASSERT_TRUE(frame);
    EXPECT_NE(frame->at(kHeaderX, kApplicationHeaderY), kBackground) << "no application panel";
    if (GetParam().zone_panel_shown)
        EXPECT_NE(frame->at(kHeaderX, kZoneHeaderY), kBackground) << "no zone panel";
    else
        EXPECT_EQ(frame->at(kHeaderX, kZoneHeaderY), kBackground) << "a zone panel for no zone";
}

INSTANTIATE_TEST_SUITE_P(Selections, SelectedZoneFromTheFile,
                         ::testing::Values(SelectionCase{"1", true},  // the probe points see a real panel
                                           SelectionCase{"17", false}, SelectionCase{"-1", false}),
                         [](const auto& info) { return case_name("selected_zone", info.param.selected_zone); });

}  // namespace
