#pragma once
// Runs the real kinect_zones binary as an operator would meet it: a copy installed two folders
// below a temporary root (so the root's data/ is its data folder and nothing touches the
// project's own), on an X server of its own, over the simulated Kinect, sending its presence
// messages to a UDP receiver on loopback, driven with real input through xdotool.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scene_file.h"
#include "window_harness.h"

namespace app_harness {

using namespace std::chrono_literals;
using window_harness::ChildProcess;
using window_harness::FramePixel;
using window_harness::PrivateXServer;
using window_harness::SavedFrame;
using window_harness::TempFolder;
using window_harness::XWindow;

// Polls the condition every 20 ms until it holds; false when the timeout passes first.
template <class Condition>
bool wait_until(Condition condition, std::chrono::milliseconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The application's copy under a root of its own: root/bin/app/kinect_zones, and its data
// folder root/data, empty, as a fresh checkout has it.
class Installation {
public:
    Installation();
    const std::filesystem::path& root() const { return root_.path(); }
    std::filesystem::path binary() const;
    std::filesystem::path data_folder() const { return root() / "data"; }

    // Writes a file below the data folder, making the folders on the way.
    void write_data_file(const std::string& relative_path, const std::string& text) const;
    std::string read_data_file(const std::string& relative_path) const;
    bool data_file_exists(const std::string& relative_path) const;

    // Every file and folder below the root, relative to it, sorted: what a run created shows here.
    std::vector<std::string> tree() const;

private:
    TempFolder root_;
};

// An application settings file holding the given members of the "velmora" panel, every value
// as a string, as a save writes them; e.g. {{"osc_port", "5000"}, {"zone_ammount", "5"}}.
std::string application_settings(const std::vector<std::pair<std::string, std::string>>& members);
// A zone settings file for the panel zone_name ("0_1", ...) holding the given members.
std::string zone_settings(const std::string& zone_name, const std::vector<std::pair<std::string, std::string>>& members);

// A UDP socket bound to 127.0.0.1 on a port the system picks: where the application sends.
class UdpReceiver {
public:
    UdpReceiver() : UdpReceiver(0) {}
    // On a port the test chose (0: the system picks one); throws when it cannot be bound.
    explicit UdpReceiver(int port);
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    int port() const { return port_; }
    // The next datagram's bytes, or nothing when none comes within the timeout.
    std::optional<std::string> receive(std::chrono::milliseconds timeout = 10s);
    // Every datagram that arrives until none has come for quiet.
    std::vector<std::string> receive_until_quiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit = 20s);
    // Drops whatever has arrived so far.
    void drain();

    // A loopback port nothing is bound to at this moment: the system picks it, then it is freed.
    static int unused_port();

private:
    int socket_ = -1;
    int port_ = 0;
};

// The missing-file lines of the 16 zone files of calibration change_me, Kinect 0, in zone order.
std::vector<std::string> missing_zone_file_lines();

// The presence message "/zones/presence" with these counts, byte for byte as it goes on the wire.
std::string presence_datagram(const std::vector<std::int32_t>& counts);
// The counts a presence datagram carries; nothing when the bytes are not such a message.
std::optional<std::vector<std::int32_t>> presence_counts(const std::string& datagram);

// What the simulated Kinect plays: a device list (KZ_SIM_DEVICES, empty for none) and a depth
// scene; frames a second as given.
struct SimulatedKinect {
    std::string devices = "A00000001";
    std::optional<Scene> depth_scene;
    int frames_per_second = 30;
};

// A depth frame: every pixel at background_mm, with filled boxes at their own distances.
struct DepthBox {
    int x, y, width, height;
    std::uint16_t millimetres;
};
std::vector<std::uint8_t> depth_frame(std::uint16_t background_mm, const std::vector<DepthBox>& boxes = {});

// One run of the application. The process is killed if still running when the object goes.
class AppRun {
public:
    AppRun(const Installation& installation, const PrivateXServer& x_server, const SimulatedKinect& kinect = {});

    ChildProcess& process() { return *process_; }
    // The application's window, once its title is "kinect zones velmora"; nothing if it never is.
    std::optional<XWindow> window(std::chrono::milliseconds timeout = 20s);

    std::vector<std::string> output_lines() const;
    std::vector<std::string> error_lines() const;
    // Waits until standard output or standard error holds the line.
    bool wait_for_output_line(const std::string& line, std::chrono::milliseconds timeout = 20s);
    bool wait_for_error_line(const std::string& line, std::chrono::milliseconds timeout = 20s);
    // Waits until the stream has held the line count times.
    bool wait_for_error_line_count(const std::string& line, std::size_t count, std::chrono::milliseconds timeout = 20s);
    bool wait_for_output_line_count(const std::string& line, std::size_t count,
                                    std::chrono::milliseconds timeout = 20s);

    // What the window shows now, read from the X server; frames are drawn 60 times a second, so
    // a change made by input shows after a short wait.
    std::optional<SavedFrame> capture();
    // Waits until a capture shows colour at (x, y).
    bool wait_for_pixel(int x, int y, FramePixel colour, std::chrono::milliseconds timeout = 10s);

    // Real input at window coordinates (xdotool over XTEST).
    bool click(int x, int y, unsigned int button = 1);
    bool keys(const std::vector<std::string>& keys);
    // Presses at the start, moves in steps to the end, releases there.
    bool drag(int from_x, int from_y, int to_x, int to_y, int steps = 4);

    // The trace of the simulated device's opens and closes (KZ_SIM_TRACE), one line each.
    std::vector<std::string> kinect_trace() const;

private:
    std::string display_;
    TempFolder output_folder_;
    std::optional<ChildProcess> process_;
    std::optional<XWindow> window_;
    std::filesystem::path trace_path_;
};

// The scene of n identical frames.
Scene repeated_scene(const std::vector<std::uint8_t>& frame, int frames = 1);

// Clicks the text field at (x, y), which starts editing with the caret at the end, erases
// what it holds, types text and commits it with Enter, as an operator does. text may hold
// letters, digits, blanks and "._-/"; false for another character or when the input fails.
bool commit_field_text(AppRun& run, int x, int y, const std::string& text);

// Puts a launcher in the binary's place that runs the real binary (moved beside it, so that its
// data folder stays the installation's) through command, e.g. {"setpriv", "--inh-caps=-all"}:
// a wrapper that execs what follows it keeps the process id, so the window is still found.
void launch_through(const Installation& installation, const std::vector<std::string>& command);

// The sockets of process pid that wait for peers: TCP sockets in the listening state, UDP
// sockets bound but not connected to a peer, and listening Unix sockets, each described as
// "tcp 127.0.0.1:5000" or "udp6 [::]:5353" or "unix @name"; empty when it has none.
std::vector<std::string> listening_sockets(pid_t pid);

}  // namespace app_harness
