// Faults of the Kinect that a long run meets, with the real binary: a device that falls silent
// mid-run, one whose driver hangs for seconds inside an event wait, one that is plugged in
// late, and the end of a run while the driver hangs. The window keeps answering the operator
// throughout; a device that has delivered its streams is never reopened; frames come back
// when the driver does.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app_harness.h"

namespace {

using namespace app_harness;
using window_harness::count_of;
using window_harness::grey;
using window_harness::kBackground;

const std::string kSerial = "A00000001";
const std::string kDepthFrame = "depth frame " + kSerial;
constexpr std::uint16_t kSceneMillimetres = 2500;  // grey 109 in the depth view
constexpr int kSceneGrey = 109;

// A place in the depth view, and the draw_enabled toggle's row in the application panel.
constexpr int kDepthViewX = 460, kDepthViewY = 170;
constexpr int kDrawEnabledX = 110, kDrawEnabledY = 37;
// The osc_port field's row.
constexpr int kFieldX = 150, kOscPortRowY = 91;

// Every reconnection try logs this, whatever it finds.
const std::string kReconnectionWarning = "isn't delivering data";

std::size_t lines_holding(const std::vector<std::string>& lines, const std::string& part) {
    std::size_t count = 0;
    for (const auto& line : lines) count += line.find(part) != std::string::npos;
    return count;
}

std::string reconnection_try_line(int number) {
    return "[warning] ofxKinect: update(): device -1 isn't delivering data. depth: 0 color: 0  , reconnecting tries: " +
           std::to_string(number);
}

struct Streams {
    bool colour;  // RGB_enabled, so the colour stream runs too
};

void PrintTo(const Streams& streams, std::ostream* out) { *out << (streams.colour ? "depth and colour" : "depth only"); }

class DeviceFaults : public ::testing::TestWithParam<Streams> {
protected:
    void SetUp() override { ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem(); }

    void start(const std::string& devices) {
        installation_.write_data_file(
            "velmora_settings.json",
            application_settings({{"osc_port", std::to_string(first_.port())},
                                  {"RGB_enabled", GetParam().colour ? "1" : "0"}}));
        SimulatedKinect kinect;
        kinect.devices = devices;
        kinect.depth_scene = repeated_scene(depth_frame(kSceneMillimetres));
        run_.emplace(installation_, x_server_, kinect);
        ASSERT_TRUE(run_->window()) << "no window:\n" << log();
    }

    AppRun& run() { return *run_; }
    std::string log() { return run_->process().standard_output() + run_->process().standard_error(); }
    std::size_t depth_frames() { return count_of(run_->kinect_trace(), kDepthFrame); }

    // The operator switches drawing off: the depth view gives way to the background.
    void switch_drawing_off() {
        ASSERT_TRUE(run_->click(kDrawEnabledX, kDrawEnabledY));
        ASSERT_TRUE(run_->wait_for_pixel(kDepthViewX, kDepthViewY, kBackground, 10s))
            << "the click on draw_enabled never showed\n" << log();
    }

    void end_with_status_zero() {
        run_->process().send_signal(SIGTERM);
        const auto status = run_->process().wait_for_exit(20s);
        ASSERT_TRUE(status) << "still running:\n" << log();
        EXPECT_TRUE(status->exited && status->code == 0) << window_harness::describe(*status) << "\n" << log();
    }

    PrivateXServer x_server_;
    Installation installation_;
    UdpReceiver first_, second_;
    std::optional<AppRun> run_;
};

TEST_P(DeviceFaults, ADeviceFallingSilentMidRunIsNeverReopenedAndTheWindowKeepsAnswering) {
    constexpr std::size_t kFrames = 45;
    ASSERT_NO_FATAL_FAILURE(start(kSerial + ":frames=" + std::to_string(kFrames)));

    ASSERT_TRUE(first_.receive(15s)) << "no presence message\n" << log();
    ASSERT_TRUE(wait_until([&] { return depth_frames() == kFrames; })) << log();
    first_.receive_until_quiet(1s);

    // Longer than the 3 s after which a device that has not delivered is tried again.
    std::this_thread::sleep_for(4s);
    EXPECT_FALSE(first_.receive(0ms)) << "a message without a frame";
    ASSERT_NO_FATAL_FAILURE(switch_drawing_off());
    EXPECT_EQ(lines_holding(run().output_lines(), kReconnectionWarning), 0u) << log();
    const auto trace = run().kinect_trace();
    EXPECT_EQ(count_of(trace, "open " + kSerial), 1u);
    EXPECT_EQ(count_of(trace, "close " + kSerial), 0u);
    EXPECT_EQ(depth_frames(), kFrames);

    ASSERT_NO_FATAL_FAILURE(end_with_status_zero());
    EXPECT_EQ(run().kinect_trace().back(), "close " + kSerial);
}

TEST_P(DeviceFaults, ADriverStuckForSecondsKeepsTheWindowAnsweringAndFramesComeBackAfterIt) {
    // Long enough for the edits below to land inside it on a loaded machine.
    constexpr int kStallSeconds = 10;
    ASSERT_NO_FATAL_FAILURE(start(kSerial + ":stall=" + std::to_string(kStallSeconds)));
    ASSERT_TRUE(first_.receive(15s)) << "no presence message for the first frame\n" << log();
    ASSERT_TRUE(run().wait_for_pixel(kDepthViewX, kDepthViewY, grey(kSceneGrey), 10s)) << log();
    // The first frames still count every zone panel as drawn; input waits until they are past.
    std::this_thread::sleep_for(1s);

    // While the grab thread hangs in the driver, the operator switches drawing off and aims the
    // messages at another port.
    ASSERT_NO_FATAL_FAILURE(switch_drawing_off());
    first_.drain();
    ASSERT_TRUE(commit_field_text(run(), kFieldX, kOscPortRowY, std::to_string(second_.port())));
    ASSERT_EQ(depth_frames(), 1u) << "the edits came after the stall; nothing was stuck while they were made";

    const auto after_the_stall = second_.receive(20s);
    ASSERT_TRUE(after_the_stall) << "no frame after the stall\n" << log();
    EXPECT_TRUE(presence_counts(*after_the_stall)) << "not a presence message";
    EXPECT_GT(depth_frames(), 1u);
    EXPECT_FALSE(first_.receive(1500ms)) << "the port edit made during the stall was lost";
    EXPECT_TRUE(run().wait_for_pixel(kDepthViewX, kDepthViewY, kBackground, 1s)) << "drawing came back on";

    // A device that has delivered is never reopened, however long its driver hangs.
    EXPECT_EQ(lines_holding(run().output_lines(), kReconnectionWarning), 0u) << log();
    EXPECT_EQ(count_of(run().kinect_trace(), "open " + kSerial), 1u);
    ASSERT_NO_FATAL_FAILURE(end_with_status_zero());
}

INSTANTIATE_TEST_SUITE_P(Kinect, DeviceFaults, ::testing::Values(Streams{false}, Streams{true}),
                         [](const auto& info) { return std::string(info.param.colour ? "DepthAndColour" : "DepthOnly"); });

class KinectFaults : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem(); }

    void start(const std::string& devices) {
        installation_.write_data_file("velmora_settings.json",
                                      application_settings({{"osc_port", std::to_string(receiver_.port())}}));
        SimulatedKinect kinect;
        kinect.devices = devices;
        kinect.depth_scene = repeated_scene(depth_frame(kSceneMillimetres));
        run_.emplace(installation_, x_server_, kinect);
        ASSERT_TRUE(run_->window()) << "no window:\n" << log();
    }

    AppRun& run() { return *run_; }
    std::string log() { return run_->process().standard_output() + run_->process().standard_error(); }

    PrivateXServer x_server_;
    Installation installation_;
    UdpReceiver receiver_;
    std::optional<AppRun> run_;
};

TEST_F(KinectFaults, ADevicePluggedInBetweenTwoTriesIsOpenedByTheSecondAndItsFramesAreSent) {
    // Tries come about 3 s apart from the first frame of the loop: the first finds nothing yet.
    ASSERT_NO_FATAL_FAILURE(start(kSerial + ":appear=5"));
    ASSERT_TRUE(run().wait_for_output_line(reconnection_try_line(1))) << log();
    EXPECT_EQ(run().kinect_trace(), std::vector<std::string>{}) << "opened before it was there";

    const auto datagram = receiver_.receive(20s);
    ASSERT_TRUE(datagram) << "no presence message from the late device\n" << log();
    const auto counts = presence_counts(*datagram);
    ASSERT_TRUE(counts) << "not a presence message";
    EXPECT_EQ(counts->size(), 16u);
    const auto output = run().output_lines();
    EXPECT_EQ(count_of(output, reconnection_try_line(2)), 1u) << log();
    EXPECT_EQ(count_of(output, "[warning] ofxKinect: no available devices found"), 2u)
        << "one at the start, one at the first try\n" << log();

    // Delivering now, it is tried no more, and its frames keep coming.
    std::this_thread::sleep_for(4s);
    EXPECT_EQ(lines_holding(run().output_lines(), kReconnectionWarning), 2u) << log();
    EXPECT_EQ(count_of(run().kinect_trace(), "open " + kSerial), 1u);
    receiver_.drain();
    EXPECT_TRUE(receiver_.receive(5s)) << log();
}

TEST_F(KinectFaults, EndingTheRunWhileTheDriverIsStuckLeavesTheGrabThreadAndEndsWithStatusZero) {
    // Longer than the 5 s that closing waits for the grab thread.
    ASSERT_NO_FATAL_FAILURE(start(kSerial + ":stall=15"));
    ASSERT_TRUE(receiver_.receive(15s)) << "no presence message for the first frame\n" << log();

    run().process().send_signal(SIGTERM);
    const auto status = run().process().wait_for_exit(20s);
    ASSERT_TRUE(status) << "still running:\n" << log();
    EXPECT_TRUE(status->exited && status->code == 0) << window_harness::describe(*status) << "\n" << log();
    EXPECT_EQ(count_of(run().output_lines(),
                       "[warning] ofxKinect: close(): grab thread did not stop within 5000 ms, leaving it to end on its own"),
              1u)
        << log();
    EXPECT_EQ(count_of(run().kinect_trace(), kDepthFrame), 1u);
}

}  // namespace
