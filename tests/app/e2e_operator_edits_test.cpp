// Operator edits on the application panel of the running application, made with real clicks
// and keys: where the presence messages go after the osc_host and osc_port fields are
// committed, what a port text the sender cannot use does, and what a click on the
// zone_ammount slider sets up.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_harness.h"

namespace {

using namespace app_harness;
using Settings = std::vector<std::pair<std::string, std::string>>;

// The application panel "velmora": at (10, 10), 200 wide, rows 18 high below its header.
constexpr int kPanelLeft = 10;
constexpr int kPanelWidth = 200;
constexpr int kFieldX = 150;  // over the value, inside the field's row
constexpr int kOscHostRowY = 73;
constexpr int kOscPortRowY = 91;
constexpr int kZoneAmmountRowY = 145;

const std::string kEmptyHostLine = "[ error ] ofxOscSender: couldn't create sender to empty host";

// A zone's set-up allocates its four images at 640x480 again, each with this line; its next
// update reallocates them to the zone's crop, each with the line too, after a notice.
const std::string kReallocatingLine = "[verbose] ofxCvImage: allocate(): reallocating";
const std::string kResizingNotice =
    "[notice ] ofxCvGrayScaleImage: setFromPixels(): reallocating to match dimensions: 640 480";

// The reallocations that set-ups of zones made, not updates.
std::size_t set_up_reallocations(const std::vector<std::string>& output) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < output.size(); ++i)
        if (output[i] == kReallocatingLine && (i == 0 || output[i - 1] != kResizingNotice)) ++count;
    return count;
}

// What set_sender logs for a port text that holds no number it can read; json_text is the text
// as a JSON string, quotes included.
std::string unreadable_port_line(const std::string& json_text) {
    return "[ error ] ofApp: osc_port " + json_text +
           " does not begin with a 32-bit decimal number; the sender keeps its destination";
}

std::string out_of_range_port_line(const std::string& port) {
    return "[ error ] ofxOscSender: couldn't create sender to 127.0.0.1 on port " + port + ": port out of range";
}

// The zone_ammount slider's value for a press at x: x taken from the row's left edge over its
// width onto 1..16, truncated.
int zone_ammount_at(int x) { return 1 + (x - kPanelLeft) * (16 - 1) / kPanelWidth; }

// The next presence message to reach the receiver, after those already waiting were dropped.
std::optional<std::vector<std::int32_t>> next_presence(UdpReceiver& receiver) {
    receiver.drain();
    const auto datagram = receiver.receive(15s);
    if (!datagram) return std::nullopt;
    return presence_counts(*datagram);
}

// Nothing arrives for a while: at 30 frames a second a destination still in use gets a message
// every 33 ms, so a second and a half of silence means the messages go elsewhere.
bool stays_quiet(UdpReceiver& receiver) {
    receiver.drain();
    return !receiver.receive(1500ms);
}

class OperatorEdits : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem(); }

    // Starts the application with this application settings file and waits until it takes input.
    void start(const Settings& settings) {
        installation_.write_data_file("velmora_settings.json", application_settings(settings));
        run_.emplace(installation_, x_server_);
        ASSERT_TRUE(run_->window()) << "no window:\n" << run_->process().standard_error();
        ASSERT_TRUE(run_->wait_for_output_line("[notice ] zero plane dist: 120mm")) << run_->process().standard_output();
        // The first frames still count every zone panel as drawn; input waits until they are past.
        std::this_thread::sleep_for(1s);
    }

    AppRun& run() { return *run_; }
    std::string log() { return run_->process().standard_error(); }

    PrivateXServer x_server_;
    Installation installation_;
    UdpReceiver first_, second_;
    std::optional<AppRun> run_;
};

TEST_F(OperatorEdits, ANewPortCommittedWithEnterMovesThePresenceMessages) {
    ASSERT_NO_FATAL_FAILURE(start({{"osc_port", std::to_string(first_.port())}}));
    ASSERT_TRUE(next_presence(first_)) << log();

    ASSERT_TRUE(commit_field_text(run(), kFieldX, kOscPortRowY, std::to_string(second_.port())));

    const auto counts = next_presence(second_);
    ASSERT_TRUE(counts) << log();
    EXPECT_EQ(counts->size(), 16u);
    EXPECT_TRUE(stays_quiet(first_));
}

TEST_F(OperatorEdits, AnEmptyHostIsRefusedAndTheMessagesKeepTheirDestination) {
    ASSERT_NO_FATAL_FAILURE(start({{"osc_port", std::to_string(first_.port())}}));
    ASSERT_TRUE(next_presence(first_)) << log();

    ASSERT_TRUE(commit_field_text(run(), kFieldX, kOscHostRowY, ""));

    ASSERT_TRUE(run().wait_for_error_line(kEmptyHostLine)) << log();
    EXPECT_TRUE(next_presence(first_)) << log();
    // The old socket is still there: no frame finds the sender without one.
    EXPECT_EQ(window_harness::count_of(run().error_lines(), kEmptyHostLine), 1u);
    EXPECT_EQ(window_harness::count_of(run().error_lines(), "[ error ] ofxOscSender: trying to send with empty socket"),
              0u);
}

TEST_F(OperatorEdits, APortTextTheSenderCannotUseLeavesTheDestinationUntilAGoodOneComes) {
    struct Case {
        std::string text;
        std::string line;
    };
    const std::vector<Case> cases{
        {"abc", unreadable_port_line(R"("abc")")},
        {"", unreadable_port_line(R"("")")},
        {"99999999999", unreadable_port_line(R"("99999999999")")},
        {"70000", out_of_range_port_line("70000")},
        {"0", out_of_range_port_line("0")},
    };
    ASSERT_NO_FATAL_FAILURE(start({{"osc_port", std::to_string(first_.port())}}));
    ASSERT_TRUE(next_presence(first_)) << log();

    for (const Case& bad : cases) {
        SCOPED_TRACE("osc_port \"" + bad.text + "\"");
        ASSERT_TRUE(commit_field_text(run(), kFieldX, kOscPortRowY, bad.text));
        ASSERT_TRUE(run().wait_for_error_line(bad.line)) << log();
        EXPECT_TRUE(next_presence(first_)) << log();
        EXPECT_EQ(window_harness::count_of(run().error_lines(), bad.line), 1u);
    }

    ASSERT_TRUE(commit_field_text(run(), kFieldX, kOscPortRowY, std::to_string(second_.port())));
    EXPECT_TRUE(next_presence(second_)) << log();
    EXPECT_TRUE(stays_quiet(first_));
}

TEST_F(OperatorEdits, AnUnreadablePortFromTheSettingsFileLeavesTheSenderWithoutDestinationUntilAGoodOne) {
    ASSERT_NO_FATAL_FAILURE(start({{"osc_port", "abc"}}));

    // Frames come, and with no destination yet each finds the sender without a socket.
    ASSERT_TRUE(run().wait_for_error_line("[ error ] ofxOscSender: trying to send with empty socket")) << log();
    EXPECT_EQ(window_harness::count_of(run().error_lines(), unreadable_port_line(R"("abc")")), 1u) << log();
    EXPECT_FALSE(run().process().wait_for_exit(0ms));

    ASSERT_TRUE(commit_field_text(run(), kFieldX, kOscPortRowY, std::to_string(first_.port())));
    EXPECT_TRUE(next_presence(first_)) << log();
}

TEST_F(OperatorEdits, AClickOnTheZoneAmmountSliderSetsTheZonesUpTwiceWithTheValueUnderThePointer) {
    constexpr int kClickX = 110;
    const int zones = zone_ammount_at(kClickX);
    ASSERT_EQ(zones, 8);
    ASSERT_NO_FATAL_FAILURE(start({{"osc_port", std::to_string(first_.port())}}));
    ASSERT_TRUE(next_presence(first_)) << log();
    // The set-up at start allocated each zone's images for the first time.
    ASSERT_EQ(set_up_reallocations(run().output_lines()), 0u);

    ASSERT_TRUE(run().click(kClickX, kZoneAmmountRowY));

    // The press and the release each set zones 1 to 8 up again, four images a zone.
    const std::size_t reallocations = 2 * 4 * std::size_t(zones);
    ASSERT_TRUE(wait_until([&] { return set_up_reallocations(run().output_lines()) >= reallocations; }))
        << run().process().standard_output();
    first_.drain();
    const auto datagram = first_.receive(15s);
    ASSERT_TRUE(datagram);
    EXPECT_EQ(datagram->size(), 60u);
    EXPECT_EQ(*datagram, presence_datagram(std::vector<std::int32_t>(std::size_t(zones), 0)));
    EXPECT_EQ(set_up_reallocations(run().output_lines()), reallocations);
}

}  // namespace
