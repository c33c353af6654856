// The presence message as a receiver meets it: one datagram for every depth frame the Kinect
// delivers and none in between, each zone's count of the people inside its rectangle and depth
// band, the message's length following zone_ammount, and a disabled zone going on sending the
// count it had.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app_harness.h"

namespace {

using namespace app_harness;

// Grey levels of the depth image, for the distances used here (near is bright):
//   700 mm -> 240, 1200 mm -> 204, 1500 mm -> 182, 2000 mm -> 145, 2500 mm -> 109, 3500 mm -> 36.
// The default band keeps 71..230, so the far wall lies outside every band below.
constexpr std::uint16_t kWall = 3500;

// A room with five people and a speck, people 60 pixels wide and 200 high.
const DepthBox kNearLeft{40, 100, 60, 200, 1500};     // grey 182, left half
const DepthBox kFarLeft{150, 100, 60, 200, 2500};     // grey 109, left half
const DepthBox kStraddler{280, 100, 60, 200, 2000};   // grey 145, columns 280..339: across the middle
const DepthBox kTooClose{450, 150, 60, 200, 700};     // grey 240: nearer than the default band
const DepthBox kByTheEdge{590, 120, 40, 200, 1200};   // grey 204, columns 590..629
const DepthBox kSpeck{250, 400, 4, 4, 1500};          // area 9: too small to be anybody

std::vector<std::uint8_t> room() {
    return depth_frame(kWall, {kNearLeft, kFarLeft, kStraddler, kTooClose, kByTheEdge, kSpeck});
}

// The zone files of the room's test; zones without a file keep the defaults (the left half,
// band 71..230).
const std::vector<std::pair<int, std::vector<std::pair<std::string, std::string>>>> kZoneFiles{
    {2, {{"offset_x", "320"}}},
    {3, {{"offset_x", "320"}, {"near_threshold", "255"}}},
    {4, {{"crop_width", "640"}, {"far_threshold", "160"}}},
    {5, {{"crop_width", "640"}, {"near_threshold", "120"}}},
    {6, {{"offset_x", "560"}, {"offset_y", "100"}, {"crop_width", "320"}, {"crop_height", "480"}}},
    {7, {{"crop_width", "640"}, {"far_threshold", "109"}, {"near_threshold", "145"}}},
    {8, {{"enable", "0"}}},
    {16, {{"offset_x", "100"}, {"crop_width", "300"}}},
};

const std::vector<std::int32_t> kRoomCounts{
    3,  // 1, defaults: near-left, far-left and the straddler's left part; the speck is too small
    2,  // 2, right half: the straddler's right part and by-the-edge; too-close is nearer than the band
    3,  // 3, right half, band up to 255: too-close counts here as well
    2,  // 4, whole image, band 161..230 (nearer than ~1.8 m): near-left and by-the-edge
    1,  // 5, whole image, band 71..120 (far): far-left alone
    1,  // 6, 560,100 320x480 reaches past the right and bottom edges, clamped to 80x380: by-the-edge
    1,  // 7, whole image, band 110..145: the straddler at its near limit; far-left's 109 is the far limit, left out
    0,  // 8, disabled in its file: never counts, though its rectangle holds three
    3,  // 9, no file: the defaults, like zone 1
    3,  // 10
    3,  // 11
    3,  // 12
    3,  // 13
    3,  // 14
    3,  // 15
    2,  // 16, columns 100..399: far-left and the whole straddler; near-left ends at column 99
};

class PresenceMessage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem(); }

    void write_application_file(std::vector<std::pair<std::string, std::string>> members) {
        members.emplace_back("osc_port", std::to_string(receiver_.port()));
        installation_.write_data_file("velmora_settings.json", application_settings(members));
    }

    void write_room_zone_files() {
        for (const auto& [zone, members] : kZoneFiles) {
            const std::string name = "0_" + std::to_string(zone);
            installation_.write_data_file("change_me/" + name + ".json", zone_settings(name, members));
        }
    }

    // Every datagram of the run until none has come for quiet; the first may take a while, as
    // the application starts.
    std::vector<std::string> datagrams_until_quiet(std::chrono::milliseconds quiet) {
        std::vector<std::string> datagrams;
        auto first = receiver_.receive(20s);
        if (!first) return datagrams;
        datagrams.push_back(*first);
        for (auto& datagram : receiver_.receive_until_quiet(quiet)) datagrams.push_back(std::move(datagram));
        return datagrams;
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

    PrivateXServer x_server_;
    Installation installation_;
    UdpReceiver receiver_;
};

TEST_F(PresenceMessage, EachDeliveredDepthFrameGivesOneDatagramWithEveryZonesCount) {
    write_application_file({});
    write_room_zone_files();
    constexpr int kFrames = 8;
    SimulatedKinect kinect;
    kinect.devices = "A00000001:frames=" + std::to_string(kFrames);
    kinect.depth_scene = repeated_scene(room());
    // A frame every 500 ms: even a main loop slowed many times over (a sanitizer build, a loaded
    // machine) takes each one before the next replaces it.
    kinect.frames_per_second = 2;
    AppRun run(installation_, x_server_, kinect);

    // The device falls silent after its last frame: a second and a half without a datagram,
    // the main loop running all the while, shows that nothing is sent without a new frame.
    const auto received = datagrams_until_quiet(1500ms);
    EXPECT_FALSE(run.process().wait_for_exit(0ms)) << "the run ended";
    EXPECT_FALSE(receiver_.receive(500ms)) << "a datagram after the device fell silent";

    const auto trace = run.kinect_trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "depth frame A00000001"), kFrames);
    ASSERT_EQ(received.size(), std::size_t(kFrames));
    for (const auto& datagram : received) {
        ASSERT_EQ(datagram.size(), 100u);
        EXPECT_EQ(datagram, presence_datagram(kRoomCounts)) << testing::PrintToString(presence_counts(datagram));
    }
}

struct AmountCase {
    std::string zone_ammount;
    std::size_t datagram_size;
};

void PrintTo(const AmountCase& amount, std::ostream* out) { *out << "zone_ammount " << amount.zone_ammount; }

class ZoneAmountFromTheFile : public PresenceMessage, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(ZoneAmountFromTheFile, TheMessageCarriesTheActiveZonesOnly) {
    write_application_file({{"zone_ammount", GetParam().zone_ammount}});
    write_room_zone_files();
    SimulatedKinect kinect;
    kinect.depth_scene = repeated_scene(room());
    kinect.frames_per_second = 10;
    AppRun run(installation_, x_server_, kinect);

    const int amount = std::stoi(GetParam().zone_ammount);
    const std::vector<std::int32_t> expected(kRoomCounts.begin(), kRoomCounts.begin() + amount);
    const auto received = datagrams(3);
    ASSERT_EQ(received.size(), 3u) << run.process().standard_error();
    for (const auto& datagram : received) {
        EXPECT_EQ(datagram.size(), GetParam().datagram_size);
        EXPECT_EQ(datagram, presence_datagram(expected)) << testing::PrintToString(presence_counts(datagram));
    }
}

INSTANTIATE_TEST_SUITE_P(Amounts, ZoneAmountFromTheFile,
                         ::testing::Values(AmountCase{"5", 44},  // zones 1..5 of the room
                                           AmountCase{"0", 20}),  // address and "," alone
                         [](const auto& info) { return "zone_ammount_" + info.param.zone_ammount; });

// The person stands in one frame and has a companion in the next, over and over; zones 1 and 2
// both watch the left half, so they agree until zone 1 is switched off in its panel.
TEST_F(PresenceMessage, AZoneSwitchedOffInItsPanelKeepsSendingItsLastCount) {
    write_application_file({{"zone_ammount", "2"}, {"selected_zone", "1"}});
    const auto one = depth_frame(kWall, {kNearLeft});
    const auto two = depth_frame(kWall, {kNearLeft, kFarLeft});
    SimulatedKinect kinect;
    kinect.depth_scene = Scene{640, 480, 1, {one, two}};
    kinect.frames_per_second = 10;
    AppRun run(installation_, x_server_, kinect);
    ASSERT_TRUE(run.window()) << run.process().standard_error();

    const auto counts_of = [](const std::vector<std::string>& datagrams) {
        std::vector<std::vector<std::int32_t>> counts;
        for (const auto& datagram : datagrams) counts.push_back(presence_counts(datagram).value_or(std::vector<std::int32_t>{}));
        return counts;
    };
    const auto seen = [](const std::vector<std::vector<std::int32_t>>& counts, std::size_t zone, std::int32_t value) {
        return std::any_of(counts.begin(), counts.end(), [&](const auto& c) { return c.size() == 2 && c[zone] == value; });
    };

    const auto before = counts_of(datagrams(8));
    ASSERT_EQ(before.size(), 8u);
    for (const auto& counts : before) {
        ASSERT_EQ(counts.size(), 2u);
        EXPECT_EQ(counts[0], counts[1]);
    }
    EXPECT_TRUE(seen(before, 0, 1) && seen(before, 0, 2)) << "zone 1 does not follow the scene";

    // Past the first frames only the selected zone's panel takes the press.
    ASSERT_TRUE(run.click(110, 427));  // zone 1's "enable"
    receiver_.drain();
    std::vector<std::vector<std::int32_t>> after;
    for (int i = 0; i < 100 && after.empty(); ++i) {
        const auto counts = counts_of(datagrams(1));
        ASSERT_EQ(counts.size(), 1u) << "no more datagrams";
        ASSERT_EQ(counts[0].size(), 2u) << "a message without both zones";
        if (counts[0][0] != counts[0][1]) after = counts;
    }
    ASSERT_FALSE(after.empty()) << "zone 1 still follows the scene after the click";

    for (const auto& counts : counts_of(datagrams(10))) after.push_back(counts);
    ASSERT_EQ(after.size(), 11u);
    const std::int32_t kept = after.front()[0];
    EXPECT_TRUE(kept == 1 || kept == 2) << "zone 1 sends " << kept << ", a count it never had";
    for (const auto& counts : after) {
        ASSERT_EQ(counts.size(), 2u);
        EXPECT_EQ(counts[0], kept);
    }
    EXPECT_TRUE(seen(after, 1, 1) && seen(after, 1, 2)) << "zone 2 stopped following the scene";
}

}  // namespace
