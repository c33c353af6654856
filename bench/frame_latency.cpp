// Frame-to-datagram latency of the running application over the simulated Kinect: for each
// depth frame, the time from its delivery by the simulated device to the arrival of its
// presence datagram at a receiver on loopback, p50 and p99 over a number of frames.
//
//   frame_latency [--frames N] [--fps F]        (defaults 1000 and 30)
//
// The application is installed under a temporary root as the end-to-end tests install it, on
// an Xvfb of its own, with sixteen zones tiling the image 4 × 4. Each frame of the scene
// carries its own number in zones 1 to 5: zone b holds one box exactly when bit b of the
// frame's place in the scene is set; the other zones hold people and dropouts. The simulated
// device appends a line to its trace file just before it hands a frame over; this program
// watches that file (inotify) and the receiver in one poll loop, stamps both on one clock,
// and pairs each datagram with the latest delivery of the frame that its counts name.

#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scene_file.h"
#include "support/temp_folder.h"
#include "window_harness.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kSceneFrames = 32;  // numbered by five zones
constexpr int kNumberBits = 5;
constexpr int kWarmUpFrames = 30;

struct Options {
    int frames = 1000;
    int fps = 30;
};

Options read_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (name == "--frames" && value > 0) options.frames = value;
        else if (name == "--fps" && value > 0) options.fps = value;
        else throw std::runtime_error("usage: frame_latency [--frames N] [--fps F]");
    }
    return options;
}

void write_settings(const fs::path& file, const std::string& panel, const nlohmann::json& members) {
    fs::create_directories(file.parent_path());
    nlohmann::json document;
    document[panel] = members;
    std::ofstream(file) << document.dump(4);
}

// Zone k (1 to 16) is the tile in column (k − 1) mod 4 and row (k − 1) div 4 of 160 × 120.
void write_data_folder(const fs::path& data, int port) {
    write_settings(data / "velmora_settings.json", "velmora", {{"osc_port", std::to_string(port)}});
    for (int zone = 1; zone <= 16; ++zone) {
        const int column = (zone - 1) % 4, row = (zone - 1) / 4;
        const std::string name = "0_" + std::to_string(zone);
        write_settings(data / "change_me" / (name + ".json"), name,
                       {{"offset_x", std::to_string(column * 160)}, {"offset_y", std::to_string(row * 120)},
                        {"crop_width", "160"}, {"crop_height", "120"}});
    }
}

Scene numbered_scene() {
    Scene scene;
    for (int number = 0; number < kSceneFrames; ++number) {
        std::vector<std::uint16_t> millimetres(640 * 480, 3500);  // the far wall, beyond the band
        auto box = [&](int x, int y, int width, int height, std::uint16_t distance) {
            for (int row = std::max(y, 0); row < std::min(y + height, 480); ++row)
                for (int column = std::max(x, 0); column < std::min(x + width, 640); ++column)
                    millimetres[std::size_t(row) * 640 + std::size_t(column)] = distance;
        };
        for (int bit = 0; bit < kNumberBits; ++bit)
            if (number & (1 << bit)) box((bit % 4) * 160 + 50, (bit / 4) * 120 + 30, 60, 60, 2000);
        // People in the lower half, walking, and dropouts everywhere.
        box(40 + 10 * number, 250, 90, 230, 1500);
        box(600 - 12 * number, 270, 70, 210, 2400);
        for (std::size_t i = std::size_t(number) * 7919; i < millimetres.size(); i += 53) millimetres[i] = 0;
        scene.frames.push_back(depthFrameBytes(millimetres));
    }
    return scene;
}

int frame_number(const std::vector<std::int32_t>& counts) {
    int number = 0;
    for (int bit = 0; bit < kNumberBits; ++bit)
        if (counts[std::size_t(bit)] > 0) number |= 1 << bit;
    return number;
}

// The counts of a presence datagram of sixteen zones (100 bytes), or nothing.
std::optional<std::vector<std::int32_t>> presence_counts(const char* bytes, std::size_t size) {
    if (size != 100 || std::string(bytes, 16) != std::string("/zones/presence\0", 16)) return std::nullopt;
    std::vector<std::int32_t> counts;
    for (std::size_t zone = 0; zone < 16; ++zone) {
        std::uint32_t value = 0;
        for (std::size_t b = 0; b < 4; ++b) value = (value << 8) | std::uint8_t(bytes[36 + 4 * zone + b]);
        counts.push_back(std::int32_t(value));
    }
    return counts;
}

class Receiver {
public:
    Receiver() : socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot bind a UDP socket on loopback");
        port_ = ntohs(address.sin_port);
    }
    ~Receiver() { ::close(socket_); }
    int fd() const { return socket_; }
    int port() const { return port_; }

private:
    int socket_;
    int port_ = 0;
};

// The trace's new "depth frame" lines since the last call.
class TraceWatch {
public:
    explicit TraceWatch(const fs::path& trace) : path_(trace), inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        std::ofstream{path_};  // the watch needs the file to exist
        if (inotify_ < 0 || ::inotify_add_watch(inotify_, path_.c_str(), IN_MODIFY) < 0)
            throw std::runtime_error("cannot watch " + path_.string());
    }
    ~TraceWatch() { ::close(inotify_); }
    int fd() const { return inotify_; }

    int new_depth_frames() {
        char events[4096];
        while (::read(inotify_, events, sizeof events) > 0) {
        }
        std::ifstream in(path_);
        in.seekg(std::streamoff(read_), std::ios::beg);
        int frames = 0;
        std::string line;
        while (std::getline(in, line)) {
            if (in.eof()) break;  // a line still being written
            read_ += line.size() + 1;
            if (line.rfind("depth frame ", 0) == 0) ++frames;
        }
        return frames;
    }

private:
    fs::path path_;
    int inotify_;
    std::size_t read_ = 0;
};

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(fraction * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

int run(const Options& options) {
    test_support::TempFolder root;
    const fs::path binary = root.path() / "bin" / "app" / "kinect_zones";
    fs::create_directories(binary.parent_path());
    fs::copy_file(KZ_APP_BINARY, binary);
    Receiver receiver;
    write_data_folder(root.path() / "data", receiver.port());
    const fs::path scene_path = root.path() / "numbered.kzs";
    if (const std::string problem = writeScene(scene_path.string(), numbered_scene()); !problem.empty())
        throw std::runtime_error(problem);
    TraceWatch trace(root.path() / "trace.txt");

    window_harness::PrivateXServer x_server;
    if (x_server.display().empty()) throw std::runtime_error(x_server.problem());
    window_harness::ChildProcess app({binary.string()}, root.path(), x_server.display(),
                                     {"LD_LIBRARY_PATH=" KZ_SIMKINECT_DIR, "KZ_SIM_DEVICES=A0001",
                                      "KZ_SIM_FPS=" + std::to_string(options.fps),
                                      "KZ_SIM_DEPTH_SCENE=" + scene_path.string(),
                                      "KZ_SIM_TRACE=" + (root.path() / "trace.txt").string()},
                                     root.path());

    std::vector<Clock::time_point> deliveries;  // of depth frames 1, 2, 3, ...
    std::vector<bool> answered;
    std::vector<double> latencies_ms;
    int datagrams = 0, unpaired = 0;
    const auto give_up = Clock::now() + std::chrono::seconds(60 + 2 * options.frames / options.fps);
    while (int(latencies_ms.size()) < options.frames) {
        if (Clock::now() > give_up) throw std::runtime_error("no datagrams came within the time allowed");
        if (app.wait_for_exit(std::chrono::milliseconds(0))) throw std::runtime_error("the application ended");
        pollfd watched[2] = {{trace.fd(), POLLIN, 0}, {receiver.fd(), POLLIN, 0}};
        if (::poll(watched, 2, 1000) <= 0) continue;
        const auto now = Clock::now();
        // The trace first: a frame is always delivered before its datagram can be sent.
        if (watched[0].revents & POLLIN) {
            for (int frame = trace.new_depth_frames(); frame > 0; --frame) {
                deliveries.push_back(now);
                answered.push_back(false);
            }
        }
        if (!(watched[1].revents & POLLIN)) continue;
        char bytes[256];
        for (ssize_t size; (size = ::recv(receiver.fd(), bytes, sizeof bytes, 0)) > 0;) {
            const auto counts = presence_counts(bytes, std::size_t(size));
            if (!counts) throw std::runtime_error("a datagram that is not a presence message of sixteen zones");
            const int number = frame_number(*counts);
            // Delivery k (from 1) played scene frame (k − 1) mod kSceneFrames.
            std::optional<std::size_t> delivery;
            for (std::size_t k = deliveries.size(); k > 0 && !delivery; --k)
                if (int((k - 1) % kSceneFrames) == number) delivery = k - 1;
            if (!delivery || answered[*delivery]) {
                ++unpaired;
                continue;
            }
            answered[*delivery] = true;
            if (++datagrams > kWarmUpFrames)
                latencies_ms.push_back(std::chrono::duration<double, std::milli>(now - deliveries[*delivery]).count());
        }
    }
    app.send_signal(SIGTERM);
    app.wait_for_exit(std::chrono::seconds(10));

    const std::size_t delivered = deliveries.size();
    const auto unanswered = std::size_t(std::count(answered.begin(), answered.end(), false));
    std::printf("frames measured      %zu (after %d to warm up), %d fps\n", latencies_ms.size(), kWarmUpFrames,
                options.fps);
    std::printf("latency p50          %.2f ms\n", percentile(latencies_ms, 0.50));
    std::printf("latency p99          %.2f ms\n", percentile(latencies_ms, 0.99));
    std::printf("latency max          %.2f ms\n", percentile(latencies_ms, 1.0));
    std::printf("frames delivered     %zu, without a datagram %zu, datagrams unpaired %d\n", delivered, unanswered,
                unpaired);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(read_options(argc, argv));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "frame_latency: %s\n", error.what());
        return 1;
    }
}
