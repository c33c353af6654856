#include "window_harness.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace window_harness {
namespace {

constexpr auto kPollInterval = 10ms;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

ExitStatus decode(int wait_status) {
    ExitStatus status;
    if (WIFEXITED(wait_status)) {
        status.exited = true;
        status.code = WEXITSTATUS(wait_status);
    } else if (WIFSIGNALED(wait_status)) {
        status.signal = WTERMSIG(wait_status);
    }
    return status;
}

// Opens the display for one request and closes it again, so that every request stands alone.
class DisplayConnection {
public:
    DisplayConnection() : display_(XOpenDisplay(nullptr)) {}
    ~DisplayConnection() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;
    Display* get() const { return display_; }

    // Sent with no event mask: X then delivers it to the client that created the window.
    bool send(unsigned long window, XEvent& event) const {
        if (display_ == nullptr) return false;
        const Status sent = XSendEvent(display_, Window(window), False, NoEventMask, &event);
        XSync(display_, False);
        return sent != 0;
    }

private:
    Display* display_;
};

std::string escape_regex(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace

std::string display_problem() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return "DISPLAY is not set: the window tests need an X server; run them through scripts/test.sh, "
               "which starts Xvfb for the whole test run";
    DisplayConnection connection;
    if (connection.get() == nullptr) return std::string("cannot open the X display ") + display;
    return {};
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kz-window-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string describe(const ExitStatus& status) {
    if (status.exited) return "exited with status " + std::to_string(status.code);
    return "killed by signal " + std::to_string(status.signal);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& output_folder) {
    static std::atomic<int> started_count{0};
    const std::string stem = "child-" + std::to_string(++started_count);
    stdout_path_ = output_folder / (stem + ".out");
    stderr_path_ = output_folder / (stem + ".err");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> arguments;
    for (const auto& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (pid_ <= 0 || exit_status_) return;
    kill(pid_, SIGKILL);
    int ignored = 0;
    waitpid(pid_, &ignored, 0);
}

std::optional<ExitStatus> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
    if (exit_status_ || pid_ <= 0) return exit_status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int wait_status = 0;
        if (waitpid(pid_, &wait_status, WNOHANG) == pid_) {
            exit_status_ = decode(wait_status);
            return exit_status_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kPollInterval);
    }
}

bool ChildProcess::wait_for_line(const std::string& line, std::chrono::milliseconds timeout) {
    if (!started()) return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (count_of(output_lines(), line) > 0) return true;
        if (wait_for_exit(0ms)) return count_of(output_lines(), line) > 0;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

void ChildProcess::send_signal(int signal_number) const {
    if (pid_ > 0 && !exit_status_) kill(pid_, signal_number);
}

std::string ChildProcess::standard_output() const { return read_file(stdout_path_); }

std::string ChildProcess::standard_error() const { return read_file(stderr_path_); }

std::vector<std::string> ChildProcess::output_lines() const { return split_lines(standard_output()); }

CommandResult run_command(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    TempFolder folder;
    CommandResult result;
    ChildProcess command(argv, folder.path());
    if (!command.started()) return result;
    if (const auto status = command.wait_for_exit(timeout)) {
        result.finished = true;
        result.status = *status;
    }
    result.output = command.standard_output();
    result.errors = command.standard_error();
    return result;
}

std::optional<unsigned long> find_window(pid_t pid, const std::string& title, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const std::vector<std::string> search{"xdotool", "search", "--sync", "--all", "--pid", std::to_string(pid),
                                          "--name", "^" + escape_regex(title) + "$"};
    // xdotool gives up with BadWindow when some other window vanishes while it looks through
    // them all, which happens whenever other tests share the X server; so look again.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) return std::nullopt;
        const CommandResult found = run_command(search, left);
        const auto lines = split_lines(found.output);
        if (found.succeeded() && !lines.empty())
            return std::stoul(lines.front());
        if (!found.finished) return std::nullopt;
        std::this_thread::sleep_for(kPollInterval);
    }
}

std::string window_title(unsigned long window) {
    const CommandResult name = run_command({"xdotool", "getwindowname", std::to_string(window)});
    const auto lines = split_lines(name.output);
    return lines.empty() ? std::string() : lines.front();
}

namespace {

struct KeyStroke {
    KeyCode keycode = 0;
    unsigned int modifiers = 0;
};

std::optional<KeyStroke> parse_key(Display* display, const std::string& name) {
    KeyStroke stroke;
    std::string rest = name;
    for (std::size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
        const std::string modifier = rest.substr(0, plus);
        rest = rest.substr(plus + 1);
        if (modifier == "shift") stroke.modifiers |= ShiftMask;
        else if (modifier == "ctrl" || modifier == "control") stroke.modifiers |= ControlMask;
        else if (modifier == "alt") stroke.modifiers |= Mod1Mask;
        else return std::nullopt;
    }
    const KeySym keysym = XStringToKeysym(rest.c_str());
    if (keysym == NoSymbol) return std::nullopt;
    stroke.keycode = XKeysymToKeycode(display, keysym);
    if (stroke.keycode == 0) return std::nullopt;
    return stroke;
}

bool send_key_event(const DisplayConnection& connection, unsigned long window, const KeyStroke& stroke, bool pressed) {
    XEvent event{};
    event.xkey.type = pressed ? KeyPress : KeyRelease;
    event.xkey.window = Window(window);
    event.xkey.root = DefaultRootWindow(connection.get());
    event.xkey.time = CurrentTime;
    event.xkey.state = stroke.modifiers;
    event.xkey.keycode = stroke.keycode;
    event.xkey.same_screen = True;
    return connection.send(window, event);
}

bool send_strokes(unsigned long window, const std::vector<std::string>& keys, bool release) {
    DisplayConnection connection;
    if (connection.get() == nullptr) return false;
    for (const auto& key : keys) {
        const auto stroke = parse_key(connection.get(), key);
        if (!stroke || !send_key_event(connection, window, *stroke, true)) return false;
        if (release && !send_key_event(connection, window, *stroke, false)) return false;
    }
    return true;
}

}  // namespace

bool send_keys(unsigned long window, const std::vector<std::string>& keys) { return send_strokes(window, keys, true); }

bool send_key_press(unsigned long window, const std::string& key) { return send_strokes(window, {key}, false); }

bool send_close_request(unsigned long window) {
    DisplayConnection connection;
    if (connection.get() == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(connection.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(connection.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    return connection.send(window, event);
}

bool park_real_pointer() {
    DisplayConnection connection;
    Display* display = connection.get();
    if (display == nullptr) return false;
    const int screen = DefaultScreen(display);
    XWarpPointer(display, None, RootWindow(display, screen), 0, 0, 0, 0, DisplayWidth(display, screen) - 1,
                 DisplayHeight(display, screen) - 1);
    XSync(display, False);
    return true;
}

bool send_pointer_motion(unsigned long window, int x, int y, unsigned int held_buttons) {
    DisplayConnection connection;
    if (connection.get() == nullptr) return false;
    XEvent event{};
    event.xmotion.type = MotionNotify;
    event.xmotion.window = Window(window);
    event.xmotion.root = DefaultRootWindow(connection.get());
    event.xmotion.x = x;
    event.xmotion.y = y;
    event.xmotion.x_root = x;
    event.xmotion.y_root = y;
    event.xmotion.state = held_buttons;
    event.xmotion.same_screen = True;
    return connection.send(window, event);
}

bool send_button(unsigned long window, int x, int y, unsigned int button, bool pressed) {
    DisplayConnection connection;
    if (connection.get() == nullptr) return false;
    XEvent event{};
    event.xbutton.type = pressed ? ButtonPress : ButtonRelease;
    event.xbutton.window = Window(window);
    event.xbutton.root = DefaultRootWindow(connection.get());
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.x_root = x;
    event.xbutton.y_root = y;
    event.xbutton.button = button;
    event.xbutton.state = pressed ? 0u : (Button1Mask << (button - 1));
    event.xbutton.same_screen = True;
    return connection.send(window, event);
}

bool send_click(unsigned long window, int x, int y, unsigned int button) {
    return send_pointer_motion(window, x, y) && send_button(window, x, y, button, true) &&
           send_button(window, x, y, button, false);
}

std::size_t count_of(const std::vector<std::string>& lines, const std::string& line) {
    return std::size_t(std::count(lines.begin(), lines.end(), line));
}

std::size_t index_of(const std::vector<std::string>& lines, const std::string& line) {
    return std::size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

}  // namespace window_harness
