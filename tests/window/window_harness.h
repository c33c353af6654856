#pragma once
// Drives a windowed program from a test as a person would: each test starts its own X server
// (PrivateXServer), runs the program on it as a child process with its output in files, waits
// for its lines and its end with bounded timeouts, finds its window and reads its title through
// xdotool, and types and points at it with real input (xdotool over XTEST). Real input goes to
// whatever window has the focus or lies under the pointer, which is only safe because no other
// test's windows share the server.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace window_harness {

using namespace std::chrono_literals;

// The shared temporary folder, for the children's output and saved frames.
using test_support::TempFolder;

struct ExitStatus {
    bool exited = false;  // ended by returning from main or calling exit
    int code = -1;        // its status when it exited
    int signal = 0;       // the signal that killed it otherwise
};

std::string describe(const ExitStatus& status);

// A program running beside the test; killed (SIGKILL) if still running when the object goes.
class ChildProcess {
public:
    // argv[0] is the program, looked up on PATH. Standard output and error go to files in
    // output_folder. The program sees DISPLAY set to display, or no DISPLAY when it is empty,
    // whatever the test process's own environment holds, and each "NAME=value" of
    // extra_environment in place of any variable of that name. It starts in working_folder when
    // one is given, else in the test's own.
    ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& output_folder,
                 const std::string& display, const std::vector<std::string>& extra_environment = {},
                 const std::filesystem::path& working_folder = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }

    // Waits until standard output holds a line equal to line; false on timeout or early end.
    bool wait_for_line(const std::string& line, std::chrono::milliseconds timeout = 10s);

    // Waits for the end; nothing when it runs past the timeout.
    std::optional<ExitStatus> wait_for_exit(std::chrono::milliseconds timeout = 10s);

    void send_signal(int signal_number) const;

    std::string standard_output() const;
    std::string standard_error() const;
    std::vector<std::string> output_lines() const;

private:
    pid_t pid_ = -1;
    std::optional<ExitStatus> exit_status_;
    std::filesystem::path stdout_path_;
    std::filesystem::path stderr_path_;
};

// An Xvfb of its own (1280x1024, 24 bits, no TCP) on a display number it picks itself, ended
// with the object.
class PrivateXServer {
public:
    explicit PrivateXServer(std::chrono::milliseconds start_timeout = 10s);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N" once the server accepts clients; empty when it did not start.
    const std::string& display() const { return display_; }
    // Empty when the server runs; otherwise why not, for the failure message.
    const std::string& problem() const { return problem_; }

private:
    TempFolder log_folder_;
    ChildProcess server_;
    std::string display_;
    std::string problem_;
};

struct CommandResult {
    bool finished = false;  // false: killed at the timeout
    ExitStatus status;
    std::string output;     // standard output
    std::string errors;     // standard error

    bool succeeded() const { return finished && status.exited && status.code == 0; }
};

// Runs a command (looked up on PATH) on display to its end, killing it at the timeout.
CommandResult run_command(const std::string& display, const std::vector<std::string>& argv,
                          std::chrono::milliseconds timeout = 10s);

// A top-level window and the display it is on.
struct XWindow {
    std::string display;
    unsigned long id = 0;
};

// The window of process pid on display whose title is exactly title (xdotool search --sync).
std::optional<XWindow> find_window(const std::string& display, pid_t pid, const std::string& title,
                                   std::chrono::milliseconds timeout = 10s);

// The window's title as the window system holds it (xdotool getwindowname).
std::string window_title(const XWindow& window);

// Gives the window the keyboard focus, then presses and releases each key in turn, named as
// xdotool names them ("a", "shift+b", "ctrl+a", "Return", "Escape", "BackSpace", "Left").
// False when a name is unknown or xdotool fails.
bool send_keys(const XWindow& window, const std::vector<std::string>& keys);
// Presses a key without releasing it: for a key that ends the run, whose window is gone by
// the time a release could reach it.
bool send_key_press(const XWindow& window, const std::string& key);

// What a window manager sends when its close control is used: WM_DELETE_WINDOW. Sent as a
// client message, since there is no window manager and no input device makes one.
bool send_close_request(const XWindow& window);

// Real pointer input; x, y in window coordinates; button 1 left, 2 middle, 3 right. A motion
// while a button is held is a drag.
bool send_pointer_motion(const XWindow& window, int x, int y);
// Moves the pointer to (x, y), then presses or releases the button there.
bool send_button(const XWindow& window, int x, int y, unsigned int button, bool pressed);
// Moves the pointer to (x, y), then presses and releases there.
bool send_click(const XWindow& window, int x, int y, unsigned int button = 1);

// A colour as a probe's saved frame holds it, 8 bits a channel.
struct FramePixel {
    int r = 0, g = 0, b = 0;
    bool operator==(const FramePixel&) const = default;
};
std::ostream& operator<<(std::ostream& out, const FramePixel& pixel);

constexpr FramePixel grey(int level) { return {level, level, level}; }
// The grey 100 that every frame of the system starts from.
constexpr FramePixel kBackground = grey(100);

// A frame that a probe saved as a binary PPM (P6, maximum 255), rows top to bottom. Width and
// height are 0 when the file cannot be read as one.
class SavedFrame {
public:
    explicit SavedFrame(const std::filesystem::path& ppm);
    int width() const { return width_; }
    int height() const { return height_; }
    // (-1, -1, -1) outside the frame.
    FramePixel at(int x, int y) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> pixels_;
};

// Reads what the window shows from the X server (XGetImage) into a binary PPM that SavedFrame
// reads: the frame as a person looking at the screen sees it. False when it cannot be read.
bool capture_window(const XWindow& window, const std::filesystem::path& ppm);

// How many times line occurs among lines, and where it first does (lines.size() if absent).
std::size_t count_of(const std::vector<std::string>& lines, const std::string& line);
std::size_t index_of(const std::vector<std::string>& lines, const std::string& line);

}  // namespace window_harness
