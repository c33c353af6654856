// The network side of a long run: a destination where nothing listens, or whose receiver goes
// away and comes back, costs nothing but the messages sent meanwhile, with no line on either
// stream; and the application itself never waits for peers on any socket.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_harness.h"

namespace {

using namespace app_harness;
using window_harness::count_of;

const std::string kSerial = "A00000001";
constexpr int kFieldX = 150, kOscPortRowY = 91;

class NetworkFaults : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem(); }

    void start(int port) {
        installation_.write_data_file("velmora_settings.json",
                                      application_settings({{"osc_port", std::to_string(port)}}));
        SimulatedKinect kinect;
        kinect.devices = kSerial;
        kinect.depth_scene = repeated_scene(depth_frame(2500));
        run_.emplace(installation_, x_server_, kinect);
        ASSERT_TRUE(run_->window()) << "no window:\n" << log();
        ASSERT_TRUE(run_->wait_for_output_line("[notice ] zero plane dist: 120mm")) << log();
    }

    AppRun& run() { return *run_; }
    std::string log() { return run_->process().standard_output() + run_->process().standard_error(); }
    std::size_t depth_frames() { return count_of(run_->kinect_trace(), "depth frame " + kSerial); }

    // Waits until the device has delivered this many more frames, each one sent.
    bool frames_pass(std::size_t frames) {
        const std::size_t target = depth_frames() + frames;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (depth_frames() < target) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    PrivateXServer x_server_;
    Installation installation_;
    std::optional<AppRun> run_;
};

TEST_F(NetworkFaults, SendsToAPortWhereNothingListensGoOnSilentlyAndAReceiverStartedLaterGetsTheNextFrames) {
    const int port = UdpReceiver::unused_port();
    ASSERT_NE(port, 0);
    ASSERT_NO_FATAL_FAILURE(start(port));
    // Each send into nothing makes the kernel answer "port unreachable", which the next send meets.
    ASSERT_TRUE(frames_pass(30)) << log();

    std::optional<UdpReceiver> receiver;
    receiver.emplace(port);
    const auto first = receiver->receive(10s);
    ASSERT_TRUE(first) << "nothing reached the receiver started mid-run\n" << log();
    EXPECT_TRUE(presence_counts(*first));

    // The receiver goes away for a while and comes back.
    receiver.reset();
    ASSERT_TRUE(frames_pass(30)) << log();
    receiver.emplace(port);
    EXPECT_TRUE(receiver->receive(10s)) << "nothing reached the receiver started again\n" << log();

    EXPECT_FALSE(run().process().wait_for_exit(0ms));
    EXPECT_EQ(run().error_lines(), missing_zone_file_lines());
    for (const auto& line : run().output_lines()) {
        EXPECT_EQ(line.find("[ error ]"), std::string::npos) << line;
        EXPECT_EQ(line.find("[warning]"), std::string::npos) << line;
    }
}

TEST_F(NetworkFaults, TheApplicationWaitsForPeersOnNoSocketBeforeOrAfterAPortChange) {
    UdpReceiver first, second;
    // The check itself: the test's own receivers are sockets that wait for peers.
    const auto own = listening_sockets(::getpid());
    ASSERT_EQ(count_of(own, "udp 127.0.0.1:" + std::to_string(first.port())), 1u);
    ASSERT_EQ(count_of(own, "udp 127.0.0.1:" + std::to_string(second.port())), 1u);

    ASSERT_NO_FATAL_FAILURE(start(first.port()));
    const pid_t pid = run().process().pid();
    EXPECT_EQ(listening_sockets(pid), std::vector<std::string>{}) << "at the start";
    ASSERT_TRUE(first.receive(10s)) << log();
    EXPECT_EQ(listening_sockets(pid), std::vector<std::string>{}) << "while sending";

    // The first frames still count every zone panel as drawn; input waits until they are past.
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(commit_field_text(run(), kFieldX, kOscPortRowY, std::to_string(second.port())));
    ASSERT_TRUE(second.receive(10s)) << log();
    EXPECT_EQ(listening_sockets(pid), std::vector<std::string>{}) << "after the port change";
}

}  // namespace
