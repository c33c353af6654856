// The network side of a long run: a destination where nothing listens, or whose receiver goes
// away and comes back, costs nothing but the messages sent meanwhile, with no line on either
// stream; and the application itself never waits for peers on any socket.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app_harness.h"

namespace {

using namespace app_harness;
using window_harness::count_of;

const std::string kSerial = "A00000001";
constexpr int kFieldX = 150, kOscPortRowY = 91;

// A UDP socket on loopback at a port chosen by the test, which may have been used before: the
// receiver the operator starts after the application.
class ReceiverOnPort {
public:
    explicit ReceiverOnPort(int port) {
        socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (socket_ < 0) throw std::runtime_error("cannot make a UDP socket");
        const sockaddr_in address = loopback(port);
        if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(socket_);
            throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port));
        }
    }
    ~ReceiverOnPort() { ::close(socket_); }
    ReceiverOnPort(const ReceiverOnPort&) = delete;
    ReceiverOnPort& operator=(const ReceiverOnPort&) = delete;

    std::optional<std::string> receive(std::chrono::milliseconds timeout) {
        pollfd waiting{socket_, POLLIN, 0};
        if (::poll(&waiting, 1, int(timeout.count())) <= 0) return std::nullopt;
        std::string bytes(65536, '\0');
        const ssize_t size = ::recv(socket_, bytes.data(), bytes.size(), 0);
        if (size < 0) return std::nullopt;
        bytes.resize(std::size_t(size));
        return bytes;
    }

    // A port nothing is bound to at this moment: the system picks it, the socket goes again.
    static int unused_port() {
        const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        const bool bound = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                           ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        ::close(probe);
        return bound ? ntohs(address.sin_port) : 0;
    }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(std::uint16_t(port));
        return address;
    }

    int socket_ = -1;
};

// What a start with an application settings file and no zone file logs on standard error.
std::vector<std::string> missing_zone_file_lines() {
    std::vector<std::string> lines;
    for (int zone = 1; zone <= 16; ++zone)
        lines.push_back("[ error ] ofLoadJson: Error loading json from data/change_me/0_" + std::to_string(zone) +
                        ".json: file doesn't exist");
    return lines;
}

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
    const int port = ReceiverOnPort::unused_port();
    ASSERT_NE(port, 0);
    ASSERT_NO_FATAL_FAILURE(start(port));
    // Each send into nothing makes the kernel answer "port unreachable", which the next send meets.
    ASSERT_TRUE(frames_pass(30)) << log();

    std::optional<ReceiverOnPort> receiver;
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
