#pragma once
// Drives a windowed program from a test: starts it as a child process with its output in
// files, waits for its lines and its end with bounded timeouts, finds its window and reads its
// title through xdotool, and sends it keys, pointer events and the close request as X events
// addressed to that window alone. Tests run in parallel on one X server, so nothing here
// depends on which window has the focus; the real pointer only has to be kept off the windows
// (park_real_pointer).

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace window_harness {

using namespace std::chrono_literals;

// Empty when an X display can be reached; otherwise what is missing, for the failure message.
std::string display_problem();

// A private folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct ExitStatus {
    bool exited = false;  // ended by returning from main or calling exit
    int code = -1;        // its status when it exited
    int signal = 0;       // the signal that killed it otherwise
};

std::string describe(const ExitStatus& status);

// A program running beside the test; killed (SIGKILL) if still running when the object goes.
class ChildProcess {
public:
    // argv[0] is the program's path. Standard output and error go to files in output_folder.
    ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& output_folder);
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

struct CommandResult {
    bool finished = false;  // false: killed at the timeout
    ExitStatus status;
    std::string output;     // standard output
    std::string errors;     // standard error

    bool succeeded() const { return finished && status.exited && status.code == 0; }
};

// Runs a command (looked up on PATH) to its end, killing it at the timeout.
CommandResult run_command(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = 10s);

// The id of the window of process pid whose title is exactly title (xdotool search --sync).
std::optional<unsigned long> find_window(pid_t pid, const std::string& title, std::chrono::milliseconds timeout = 10s);

// The window's title as the window system holds it (xdotool getwindowname).
std::string window_title(unsigned long window);

// Key presses and releases sent to the window itself, named as xdotool names them ("a",
// "shift+b", "ctrl+a", "Return", "Escape", "BackSpace", "Left"). Not through xdotool key:
// it types into whichever window has the focus when it thinks that is the target, and every
// new window of a parallel test takes the focus. False when a name is unknown or the display
// cannot be reached.
bool send_keys(unsigned long window, const std::vector<std::string>& keys);
// Presses a key without releasing it: for a key that ends the run, whose window is gone by
// the time a release could reach it.
bool send_key_press(unsigned long window, const std::string& key);

// What a window manager sends when the close control is used: WM_DELETE_WINDOW.
bool send_close_request(unsigned long window);

// Moves the real pointer to the screen's bottom-right corner, away from the windows (which
// open at the top-left), so that the pointer events a test sends are the only ones a window
// gets; call it before starting a program whose pointer input is checked.
bool park_real_pointer();

// Pointer events sent to the window itself; x, y in window coordinates; button 1 left,
// 2 middle, 3 right. held_buttons is the X state mask of buttons held during a motion.
constexpr unsigned int kLeftButtonHeld = 1u << 8;  // X's Button1Mask
bool send_pointer_motion(unsigned long window, int x, int y, unsigned int held_buttons = 0);
bool send_button(unsigned long window, int x, int y, unsigned int button, bool pressed);
// Motion to (x, y), then press and release there.
bool send_click(unsigned long window, int x, int y, unsigned int button = 1);

// How many times line occurs among lines, and where it first does (lines.size() if absent).
std::size_t count_of(const std::vector<std::string>& lines, const std::string& line);
std::size_t index_of(const std::vector<std::string>& lines, const std::string& line);

}  // namespace window_harness
