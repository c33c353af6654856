/*
 * Runs programs as child processes with their output in files, and drives and photographs their
 * windows on an X server. A PrivateXServer is itself a ChildProcess, and the display name it
 * yields is what run_command, find_window and the XWindow functions connect to. Keyboard and
 * pointer input and window searches go through short xdotool runs, while close requests and
 * captures use Xlib directly. Waiting is done by polling the child's state and rereading its
 * output file until a deadline. An exit status is collected once and then kept, since the system
 * hands it out only once.
 */
#include "window_harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "support/file_text.h"

extern char** environ;

namespace window_harness {
namespace {

using test_support::read_file;

// The pause between two looks in the waiting loops below. A wait can overrun its timeout by about
// this much, as the deadline is checked before the sleep.
constexpr auto kPollInterval = 10ms;

// An unterminated last line counts as a line, and a final newline adds no empty one: "a\nb" and
// "a\nb\n" both give two lines. Empty text gives none.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Turns waitpid's packed value into an ExitStatus. The code and the signal can be extracted only
// after the matching WIF test, so the other field keeps its default: an exit with 3 gives exited
// and code 3, a death by SIGTERM gives signal 15 and code -1.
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
    // XOpenDisplay gives null when the server cannot be reached, so callers must check get()
    // before using it.
    explicit DisplayConnection(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    ~DisplayConnection() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    // A copy would close the same connection twice.
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;
    Display* get() const { return display_; }

private:
    Display* display_;
};

// An entry without "=" is its own name: find then gives npos and substr keeps the whole text.
std::string_view variable_name(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// The test process's environment with DISPLAY replaced by display, or dropped when it is empty,
// and the extra entries in place of the variables they name.
std::vector<std::string> environment_on(const std::string& display, const std::vector<std::string>& extra) {
    // The replacements go in first and the inherited variables they name are skipped below. With
    // display ":5" and extra "A=1", an inherited "A=2" and "DISPLAY=:0" are both left out, and
    // "A=1" and "DISPLAY=:5" stand in their place.
    std::vector<std::string> variables = extra;
    if (!display.empty()) variables.push_back("DISPLAY=" + display);
    const auto replaced = [&](std::string_view entry) {
        // True even when display is empty, which is how the child ends up with no DISPLAY at all.
        if (variable_name(entry) == "DISPLAY") return true;
        return std::any_of(extra.begin(), extra.end(),
                           [&](const std::string& own) { return variable_name(own) == variable_name(entry); });
    };
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (!replaced(*variable)) variables.emplace_back(*variable);
    }
    return variables;
}

// Builds the null-terminated array that posix_spawnp expects. The pointers lead into the caller's
// strings, which must stay alive and unchanged while the array is in use.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& string : strings) pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Puts a backslash before each character special to a regular expression, so that a title matches
// literally: "a.b" becomes "a\.b".
std::string escape_regex(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace

// Expects the status of a process that has ended; a default ExitStatus would read as killed by
// signal 0.
std::string describe(const ExitStatus& status) {
    if (status.exited) return "exited with status " + std::to_string(status.code);
    return "killed by signal " + std::to_string(status.signal);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& output_folder,
                           const std::string& display, const std::vector<std::string>& extra_environment,
                           const std::filesystem::path& working_folder) {
    // Counted over the whole test process, so children sharing an output folder never write to the
    // same files. The first gets child-1.out and child-1.err.
    static std::atomic<int> started_count{0};
    const std::string stem = "child-" + std::to_string(++started_count);
    stdout_path_ = output_folder / (stem + ".out");
    stderr_path_ = output_folder / (stem + ".err");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child itself opens the files, so the test holds no descriptor for them and reads them by
    // path. Unlike a pipe, a file cannot fill up and block a child whose output nobody is reading.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added, so the output files are opened before the folder
    // changes and a relative output_folder still means the test's own.
    if (!working_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = environment_on(display, extra_environment);
    pid_t pid = -1;
    // argv must not be empty. The two pointer arrays are temporaries that last until the call
    // returns, and the strings behind them are the locals above. When the call fails pid_ stays
    // -1, which started() and the other methods take as no process.
    if (posix_spawnp(&pid, arguments[0].c_str(), &actions, nullptr, c_strings(arguments).data(),
                     c_strings(environment).data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    // With pid -1, kill would signal every process it may reach, and once a status has been
    // collected the number may belong to another process.
    if (pid_ <= 0 || exit_status_) return;
    kill(pid_, SIGKILL);
    int ignored = 0;
    // Waits without a limit, as SIGKILL cannot be caught, and collects the status so that no
    // zombie stays behind.
    waitpid(pid_, &ignored, 0);
}

std::optional<ExitStatus> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
    // waitpid can collect a child only once, so later calls answer from the stored status. A child
    // that never started gives nothing, at once.
    if (exit_status_ || pid_ <= 0) return exit_status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int wait_status = 0;
        // Looked at before the deadline, so a timeout of 0 still makes one check without sleeping;
        // wait_for_line and PrivateXServer use that to ask whether the child has ended.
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
        // The child may have written the line and ended after the check above, so the output is
        // read once more now that it can no longer grow from the child's own writing.
        if (wait_for_exit(0ms)) return count_of(output_lines(), line) > 0;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

void ChildProcess::send_signal(int signal_number) const {
    // After the status is collected the pid may be reused, so nothing is sent then.
    if (pid_ > 0 && !exit_status_) kill(pid_, signal_number);
}

std::string ChildProcess::standard_output() const { return read_file(stdout_path_); }

std::string ChildProcess::standard_error() const { return read_file(stderr_path_); }

std::vector<std::string> ChildProcess::output_lines() const { return split_lines(standard_output()); }

// Xvfb picks a free display number itself and writes it, once it accepts clients, to the
// -displayfd descriptor: here its standard output, which it does not otherwise use. That
// leaves no race with parallel tests over a number chosen beforehand.
PrivateXServer::PrivateXServer(std::chrono::milliseconds start_timeout)
    : server_({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, log_folder_.path(), "") {
    if (!server_.started()) {
        problem_ = "cannot start Xvfb, which the window tests need (scripts/install-deps.sh installs it)";
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + start_timeout;
    for (;;) {
        const std::string written = server_.standard_output();
        // The number may be read while half written: "9" could be the start of "99". Only the
        // newline shows it is whole, and "99\n" then gives ":99".
        if (written.ends_with('\n')) {
            display_ = ":" + written.substr(0, written.size() - 1);
            return;
        }
        // An early end is reported at once with the server's own errors, instead of after the full
        // timeout.
        if (const auto status = server_.wait_for_exit(0ms)) {
            problem_ = "Xvfb " + describe(*status) + " before accepting clients:\n" + server_.standard_error();
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            problem_ = "Xvfb did not accept clients within " + std::to_string(start_timeout.count()) + " ms:\n" +
                       server_.standard_error();
            return;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

// Ended with SIGTERM so that it removes its lock file and socket; killed if it lingers.
PrivateXServer::~PrivateXServer() {
    server_.send_signal(SIGTERM);
    // If this times out, the destructor of server_ sends SIGKILL. Both calls do nothing when the
    // server never started.
    server_.wait_for_exit(5s);
}

CommandResult run_command(const std::string& display, const std::vector<std::string>& argv,
                          std::chrono::milliseconds timeout) {
    // Declared before command, so that on return the child is killed if need be and only then its
    // folder removed.
    TempFolder folder;
    CommandResult result;
    ChildProcess command(argv, folder.path(), display);
    // A command that could not start also leaves finished false, with no output.
    if (!command.started()) return result;
    if (const auto status = command.wait_for_exit(timeout)) {
        result.finished = true;
        result.status = *status;
    }
    // Read after a timeout too, so the result holds whatever the command wrote until then.
    result.output = command.standard_output();
    result.errors = command.standard_error();
    return result;
}

std::optional<XWindow> find_window(const std::string& display, pid_t pid, const std::string& title,
                                   std::chrono::milliseconds timeout) {
    // --sync makes xdotool wait for a match, so the timeout here is what ends a search for a
    // window that never appears. --all demands both the pid and the name, and the anchors keep a
    // longer title containing this one from matching.
    const CommandResult found = run_command(
        display,
        {"xdotool", "search", "--sync", "--all", "--pid", std::to_string(pid), "--name", "^" + escape_regex(title) + "$"},
        timeout);
    const auto lines = split_lines(found.output);
    if (!found.succeeded() || lines.empty()) return std::nullopt;
    // xdotool prints one decimal window id a line; the first is taken when several windows match.
    return XWindow{display, std::stoul(lines.front())};
}

std::string window_title(const XWindow& window) {
    const CommandResult name = run_command(window.display, {"xdotool", "getwindowname", std::to_string(window.id)});
    const auto lines = split_lines(name.output);
    // Empty both for an empty title and when xdotool fails; only the first line of a title is
    // returned.
    return lines.empty() ? std::string() : lines.front();
}

namespace {

// xdotool given no window: input through XTEST, as from the keyboard and the mouse.
bool xdotool(const XWindow& window, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    return run_command(window.display, arguments).succeeded();
}

// There is no window manager to give a new window the focus, so give it to the window first;
// --sync waits until the server has.
bool focus_then(const XWindow& window, const std::string& command, const std::vector<std::string>& keys) {
    // Without the focus the keys could go elsewhere, so none are sent when this fails.
    if (!xdotool(window, {"windowfocus", "--sync", std::to_string(window.id)})) return false;
    std::vector<std::string> arguments{command};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    return xdotool(window, arguments);
}

// The motion, then what follows it, in one xdotool run. Not mousemove --sync: this xdotool
// waits forever for a motion when the pointer is already where it is sent. Nor is it needed:
// xdotool ends only after the server has taken its requests, so input stays in order.
std::vector<std::string> move_then(const XWindow& window, int x, int y, std::vector<std::string> then) {
    std::vector<std::string> arguments{"mousemove", "--window", std::to_string(window.id), std::to_string(x),
                                       std::to_string(y)};
    arguments.insert(arguments.end(), then.begin(), then.end());
    return arguments;
}

}  // namespace

bool send_keys(const XWindow& window, const std::vector<std::string>& keys) { return focus_then(window, "key", keys); }

bool send_key_press(const XWindow& window, const std::string& key) { return focus_then(window, "keydown", {key}); }

bool send_close_request(const XWindow& window) {
    DisplayConnection connection(window.display);
    Display* display = connection.get();
    if (display == nullptr) return false;
    // The message a window manager would send: type WM_PROTOCOLS, with the protocol's atom in the
    // first data item. Format 32 is what makes the data.l items the ones that count.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window.id);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Sent with no event mask: X then delivers it to the client that created the window.
    const Status sent = XSendEvent(display, Window(window.id), False, NoEventMask, &event);
    // Xlib buffers requests; this sends them and waits until the server has processed them. The
    // result says that the event was sent, not that the program acted on it.
    XSync(display, False);
    return sent != 0;
}

bool send_pointer_motion(const XWindow& window, int x, int y) { return xdotool(window, move_then(window, x, y, {})); }

bool send_button(const XWindow& window, int x, int y, unsigned int button, bool pressed) {
    return xdotool(window, move_then(window, x, y, {pressed ? "mousedown" : "mouseup", std::to_string(button)}));
}

bool send_click(const XWindow& window, int x, int y, unsigned int button) {
    return xdotool(window, move_then(window, x, y, {"click", std::to_string(button)}));
}

std::ostream& operator<<(std::ostream& out, const FramePixel& pixel) {
    return out << "(" << pixel.r << ", " << pixel.g << ", " << pixel.b << ")";
}

SavedFrame::SavedFrame(const std::filesystem::path& ppm) {
    std::ifstream file(ppm, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, max_value = 0;
    file >> magic >> width >> height >> max_value;
    // Takes exactly the one whitespace byte that ends the header. Skipping whitespace here would
    // also swallow leading pixel bytes with values such as 10 or 32.
    file.get();
    if (!file || magic != "P6" || max_value != 255 || width <= 0 || height <= 0) return;
    pixels_.resize(std::size_t(width) * std::size_t(height) * 3);
    file.read(reinterpret_cast<char*>(pixels_.data()), std::streamsize(pixels_.size()));
    // A file too short for its header leaves the frame empty. The size is set only after a full
    // read, so at() never indexes past pixels_.
    if (!file) {
        pixels_.clear();
        return;
    }
    width_ = width;
    height_ = height;
}

FramePixel SavedFrame::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {-1, -1, -1};
    // Three bytes a pixel, row after row: in a frame 4 wide, (1, 2) starts at (2 * 4 + 1) * 3 =
    // 27.
    const std::size_t i = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 3;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

bool capture_window(const XWindow& window, const std::filesystem::path& ppm) {
    DisplayConnection connection(window.display);
    Display* display = connection.get();
    if (display == nullptr) return false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, Window(window.id), &attributes) == 0) return false;
    XImage* image = XGetImage(display, Window(window.id), 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    std::ofstream file(ppm, std::ios::binary);
    file << "P6\n" << image->width << " " << image->height << "\n255\n";
    // A 24-bit TrueColor visual: each channel's bits sit where its mask says.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return char((pixel >> shift) & 0xff);
    };
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const char rgb[3] = {channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                                 channel(pixel, image->blue_mask)};
            file.write(rgb, 3);
        }
    }
    // Frees the pixel data along with the image.
    XDestroyImage(image);
    return bool(file);
}

std::size_t count_of(const std::vector<std::string>& lines, const std::string& line) {
    return std::size_t(std::count(lines.begin(), lines.end(), line));
}

// An absent line gives lines.size(), which is greater than any real index, so a test comparing two
// positions for order must also know that both lines are there.
std::size_t index_of(const std::vector<std::string>& lines, const std::string& line) {
    return std::size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

}  // namespace window_harness
