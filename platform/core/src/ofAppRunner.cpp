/*
 * Opens one GLFW window with an OpenGL context and runs one application in it, frame by frame,
 * until the window is closed, Escape is pressed or a termination signal arrives. The window must
 * be opened before the application is run. GLFW's callbacks fire while the loop polls; they reach
 * the current Runner through a global pointer, and it turns them into core events that the
 * application hears as a listener. Each pass then updates, draws, swaps and sleeps until the next
 * frame is due. Every ending goes through the same shutdown, which needs the context to be alive.
 */
#include "ofAppRunner.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "ofCoreInternal.h"
#include "ofEvents.h"
#include "ofLog.h"

namespace {

constexpr const char* kModule = "ofAppGLFWWindow";

// Set by the termination signals; the main loop reads it between frames. A signal may land on
// any thread (the Kinect's grab thread, say), so the flag is an atomic, and a lock-free one, which
// is all a signal handler may touch.
std::atomic<int> pending_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void on_termination_signal(int signal_number) { pending_signal.store(signal_number); }

// SA_RESTART lets system calls interrupted by a signal resume where the system supports it,
// instead of failing with EINTR. The handler only records the number, so the process lives on
// until the loop looks; abort() is the exception, since it ends the process once the handler
// returns.
void install_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal_number : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGABRT}) sigaction(signal_number, &action, nullptr);
    // A write past a file-size limit (ulimit -f) would otherwise end the run; ignored, the write
    // fails with EFBIG instead, and a save reports that and leaves the old file as it was.
    std::signal(SIGXFSZ, SIG_IGN);
}

// A null handle means that no window is open. Width and height are in window coordinates, which
// can differ from the framebuffer's pixels.
struct Window {
    GLFWwindow* handle = nullptr;
    int width = 0;
    int height = 0;
    std::string title;
    int frame_rate = 60;
};

// Built on first use, so the title and frame rate can be set before the window is opened.
Window& window() {
    static Window state;
    return state;
}

// The non-printing keys the platform names; every other such key is not delivered.
int named_key(int glfw_key) {
    switch (glfw_key) {
        case GLFW_KEY_ESCAPE: return OF_KEY_ESC;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER: return OF_KEY_RETURN;
        case GLFW_KEY_BACKSPACE: return OF_KEY_BACKSPACE;
        case GLFW_KEY_DELETE: return OF_KEY_DEL;
        case GLFW_KEY_TAB: return OF_KEY_TAB;
        case GLFW_KEY_LEFT: return OF_KEY_LEFT;
        case GLFW_KEY_RIGHT: return OF_KEY_RIGHT;
        case GLFW_KEY_UP: return OF_KEY_UP;
        case GLFW_KEY_DOWN: return OF_KEY_DOWN;
        case GLFW_KEY_HOME: return OF_KEY_HOME;
        case GLFW_KEY_END: return OF_KEY_END;
        // 0 marks a key without a name; deliver_key() drops it.
        default: return 0;
    }
}

// GLFW numbers its printable keys from space to grave accent. Keypad Enter lies inside the keypad
// range but types no character, so it is taken out and handled by named_key().
bool is_text_key(int glfw_key) {
    return (glfw_key >= GLFW_KEY_SPACE && glfw_key <= GLFW_KEY_GRAVE_ACCENT) ||
           (glfw_key >= GLFW_KEY_KP_0 && glfw_key <= GLFW_KEY_KP_EQUAL && glfw_key != GLFW_KEY_KP_ENTER);
}

// The character a text key stands for when the window system typed none (Ctrl held, say).
int unshifted_character(int glfw_key, int mods) {
    // GLFW's letter codes are the capitals' ASCII codes. Ctrl+S arrives as 83 and becomes 83 - 65
    // + 97 = 115, 's'; with Shift also held it stays 83, 'S'.
    if (glfw_key >= GLFW_KEY_A && glfw_key <= GLFW_KEY_Z)
        return (mods & GLFW_MOD_SHIFT) ? glfw_key : glfw_key - GLFW_KEY_A + 'a';
    if (glfw_key >= GLFW_KEY_KP_0 && glfw_key <= GLFW_KEY_KP_9) return glfw_key - GLFW_KEY_KP_0 + '0';
    switch (glfw_key) {
        case GLFW_KEY_KP_DECIMAL: return '.';
        case GLFW_KEY_KP_DIVIDE: return '/';
        case GLFW_KEY_KP_MULTIPLY: return '*';
        case GLFW_KEY_KP_SUBTRACT: return '-';
        case GLFW_KEY_KP_ADD: return '+';
        case GLFW_KEY_KP_EQUAL: return '=';
        // The remaining codes are ASCII for the US layout and ignore Shift, so Shift+1 gives '1'
        // here.
        default: return glfw_key < 128 ? glfw_key : 0;
    }
}

// Right and middle are translated by name; the left button and any extra ones keep GLFW's number.
int of_button(int glfw_button) {
    switch (glfw_button) {
        case GLFW_MOUSE_BUTTON_RIGHT: return OF_MOUSE_BUTTON_RIGHT;
        case GLFW_MOUSE_BUTTON_MIDDLE: return OF_MOUSE_BUTTON_MIDDLE;
        default: return glfw_button;
    }
}

// Calls f(event, handler) for every window event the application listens to.
template <class F>
void for_each_app_event(F&& f) {
    // run() connects and shut_down() disconnects through this one list, so the two cannot drift
    // apart. An event missing here would not reach the application's handler.
    ofCoreEvents& events = ofEvents();
    using Plain = void (ofBaseApp::*)(ofEventArgs&);
    using Key = void (ofBaseApp::*)(ofKeyEventArgs&);
    using Mouse = void (ofBaseApp::*)(ofMouseEventArgs&);
    using Resize = void (ofBaseApp::*)(ofResizeEventArgs&);
    f(events.setup, static_cast<Plain>(&ofBaseApp::setup));
    f(events.update, static_cast<Plain>(&ofBaseApp::update));
    f(events.draw, static_cast<Plain>(&ofBaseApp::draw));
    f(events.exit, static_cast<Plain>(&ofBaseApp::exit));
    f(events.keyPressed, static_cast<Key>(&ofBaseApp::keyPressed));
    f(events.keyReleased, static_cast<Key>(&ofBaseApp::keyReleased));
    f(events.mouseMoved, static_cast<Mouse>(&ofBaseApp::mouseMoved));
    f(events.mouseDragged, static_cast<Mouse>(&ofBaseApp::mouseDragged));
    f(events.mousePressed, static_cast<Mouse>(&ofBaseApp::mousePressed));
    f(events.mouseReleased, static_cast<Mouse>(&ofBaseApp::mouseReleased));
    f(events.mouseScrolled, static_cast<Mouse>(&ofBaseApp::mouseScrolled));
    f(events.mouseEntered, static_cast<Mouse>(&ofBaseApp::mouseEntered));
    f(events.mouseExited, static_cast<Mouse>(&ofBaseApp::mouseExited));
    f(events.windowResized, static_cast<Resize>(&ofBaseApp::windowResized));
}

// Drives one application through its run and turns the window system's callbacks into events.
class Runner {
public:
    // Takes ownership of the application, which shut_down() destroys before the window goes.
    explicit Runner(std::unique_ptr<ofBaseApp> app) : app_(std::move(app)) {}

    int run();

    void on_close_request() { notify_exit_once(); }
    void on_key(int glfw_key, int scancode, int action, int mods);
    void on_character(unsigned int codepoint);
    void on_cursor(double x, double y);
    void on_button(int glfw_button, int action, int mods);
    void on_scroll(double scroll_x, double scroll_y);
    void on_enter(bool entered);
    void on_resize(int width, int height);

private:
    bool on_escape(ofKeyEventArgs& key);
    void notify_exit_once();
    void shut_down();
    void deliver_pending_key();
    void deliver_key(ofEvent<ofKeyEventArgs>& event, ofKeyEventArgs args);
    void deliver_mouse(ofEvent<ofMouseEventArgs>& event, ofMouseEventArgs::Type type, int button);
    void wait_for_next_frame();

    std::unique_ptr<ofBaseApp> app_;
    // Once set, no further key, mouse or resize event is delivered, and the loop ends after the
    // current poll.
    bool exit_notified_ = false;
    // Set by Escape. Unlike exit_notified_, it does not hold back events still to come in the same
    // poll.
    bool stop_requested_ = false;
    // What run() returns: 0 after Escape or the close control, otherwise the signal's number, such
    // as 15 for SIGTERM.
    int status_ = 0;

    // A text key's press waits for the character it types, which the window system reports
    // right after it; it goes out with that character, or alone at the next event.
    std::optional<ofKeyEventArgs> pending_press_;
    std::map<int, int> typed_by_scancode_;  // what each held text key typed, for its release

    float cursor_x_ = 0;
    float cursor_y_ = 0;
    int held_buttons_ = 0;  // one bit per GLFW button
    // Taken from the last button event, because GLFW's cursor, scroll and enter callbacks carry no
    // modifiers.
    int mouse_modifiers_ = 0;

    std::chrono::steady_clock::time_point next_frame_ = std::chrono::steady_clock::now();
};

// GLFW takes plain function pointers, so the callbacks cannot capture a Runner and find it here.
// It is null outside ofRunApp(), and the callbacks then deliver nothing.
Runner* active_runner = nullptr;

void Runner::notify_exit_once() {
    if (exit_notified_) return;
    // Marked before notifying, so a listener that leads back here cannot start a second round. The
    // close control calls this during the poll; shut_down() calls it again for the other endings.
    exit_notified_ = true;
    ofEventArgs args;
    ofNotifyEvent(ofEvents().exit, args);
}

// Listens after the application, at a later order. Setting GLFW's close flag does not call the
// close callback, so exit is not announced here but in shut_down(), once the loop has seen
// stop_requested_.
bool Runner::on_escape(ofKeyEventArgs& key) {
    if (key.key != OF_KEY_ESC) return false;
    glfwSetWindowShouldClose(window().handle, GLFW_TRUE);
    stop_requested_ = true;
    status_ = 0;
    return true;
}

void Runner::deliver_key(ofEvent<ofKeyEventArgs>& event, ofKeyEventArgs args) {
    if (exit_notified_ || args.key == 0) return;
    ofNotifyEvent(event, args);
}

// Sends a text key's press that no character has followed, such as Ctrl+S, with the key from
// unshifted_character(). The slot is emptied before delivery, so a nested call cannot send the
// press twice.
void Runner::deliver_pending_key() {
    if (!pending_press_) return;
    ofKeyEventArgs press = *pending_press_;
    pending_press_.reset();
    typed_by_scancode_[press.scancode] = press.key;
    deliver_key(ofEvents().keyPressed, press);
}

void Runner::on_key(int glfw_key, int scancode, int action, int mods) {
    // An earlier press still waiting must go out before this event, or the application would see
    // them in the wrong order.
    deliver_pending_key();
    ofKeyEventArgs args;
    args.keycode = glfw_key;
    args.scancode = scancode;
    args.modifiers = mods;
    if (action == GLFW_RELEASE) {
        args.type = ofKeyEventArgs::Released;
        if (is_text_key(glfw_key)) {
            const auto typed = typed_by_scancode_.find(scancode);
            // The release repeats what the press reported. If Shift+A typed 'A' (65) and Shift is
            // let go first, the modifiers now suggest 'a' (97), but the stored 65 is sent. The
            // fallback serves keys whose press was not recorded.
            args.key = typed != typed_by_scancode_.end() ? typed->second : unshifted_character(glfw_key, mods);
            if (typed != typed_by_scancode_.end()) typed_by_scancode_.erase(typed);
        } else {
            args.key = named_key(glfw_key);
        }
        deliver_key(ofEvents().keyReleased, args);
        return;
    }
    args.type = ofKeyEventArgs::Pressed;
    args.isRepeat = action == GLFW_REPEAT;
    if (is_text_key(glfw_key)) {
        // A provisional value: on_character() overwrites it if the key types something.
        args.key = unshifted_character(glfw_key, mods);
        pending_press_ = args;
        return;
    }
    args.key = named_key(glfw_key);
    deliver_key(ofEvents().keyPressed, args);
}

// Completes the waiting press with the character really typed. On a French layout the key GLFW
// calls Q types 'a', so the press goes out with 97 and keeps its keycode. Storing the result under
// the scancode lets the release match. A character with no press waiting still goes out as a
// press.
void Runner::on_character(unsigned int codepoint) {
    ofKeyEventArgs press;
    if (pending_press_) {
        press = *pending_press_;
        pending_press_.reset();
    }
    press.type = ofKeyEventArgs::Pressed;
    press.key = int(codepoint);
    press.codepoint = codepoint;
    typed_by_scancode_[press.scancode] = press.key;
    deliver_key(ofEvents().keyPressed, press);
}

void Runner::deliver_mouse(ofEvent<ofMouseEventArgs>& event, ofMouseEventArgs::Type type, int button) {
    // Keeps a key pressed before this mouse event ahead of it. The position comes from the last
    // cursor callback.
    deliver_pending_key();
    if (exit_notified_) return;
    ofMouseEventArgs args;
    args.type = type;
    args.x = cursor_x_;
    args.y = cursor_y_;
    args.button = button;
    args.modifiers = mouse_modifiers_;
    ofNotifyEvent(event, args);
}

void Runner::on_cursor(double x, double y) {
    cursor_x_ = float(x);
    cursor_y_ = float(y);
    if (held_buttons_ == 0) {
        deliver_mouse(ofEvents().mouseMoved, ofMouseEventArgs::Moved, OF_MOUSE_BUTTON_LEFT);
        return;
    }
    // With several buttons held, the drag names the lowest: right (bit 1) and middle (bit 2) give
    // 6, so the search stops at 1, right. It must stop, since the mask is not 0 here.
    int lowest_held = 0;
    while (!(held_buttons_ & (1 << lowest_held))) ++lowest_held;
    deliver_mouse(ofEvents().mouseDragged, ofMouseEventArgs::Dragged, of_button(lowest_held));
}

void Runner::on_button(int glfw_button, int action, int mods) {
    // Stored before delivery, so this event already carries the new modifiers. The held bit is
    // likewise updated first.
    mouse_modifiers_ = mods;
    if (action == GLFW_PRESS) {
        held_buttons_ |= 1 << glfw_button;
        deliver_mouse(ofEvents().mousePressed, ofMouseEventArgs::Pressed, of_button(glfw_button));
    } else {
        held_buttons_ &= ~(1 << glfw_button);
        deliver_mouse(ofEvents().mouseReleased, ofMouseEventArgs::Released, of_button(glfw_button));
    }
}

void Runner::on_scroll(double scroll_x, double scroll_y) {
    deliver_pending_key();
    if (exit_notified_) return;
    ofMouseEventArgs args;
    args.type = ofMouseEventArgs::Scrolled;
    args.x = cursor_x_;
    args.y = cursor_y_;
    args.scrollX = float(scroll_x);
    args.scrollY = float(scroll_y);
    args.modifiers = mouse_modifiers_;
    ofNotifyEvent(ofEvents().mouseScrolled, args);
}

void Runner::on_enter(bool entered) {
    if (entered) deliver_mouse(ofEvents().mouseEntered, ofMouseEventArgs::Entered, OF_MOUSE_BUTTON_LEFT);
    else deliver_mouse(ofEvents().mouseExited, ofMouseEventArgs::Exited, OF_MOUSE_BUTTON_LEFT);
}

void Runner::on_resize(int width, int height) {
    // The size callback has already updated window(), so ofGetWidth() and ofGetHeight() agree with
    // these arguments inside a handler.
    deliver_pending_key();
    if (exit_notified_) return;
    ofResizeEventArgs args;
    args.width = width;
    args.height = height;
    ofNotifyEvent(ofEvents().windowResized, args);
}

void Runner::wait_for_next_frame() {
    const int frame_rate = window().frame_rate;
    // A rate of 0 or less means no pacing: the next frame starts at once.
    if (frame_rate <= 0) return;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / frame_rate));
    const auto now = std::chrono::steady_clock::now();
    // Deadlines advance from one another, not from the time of waking, so small delays do not add
    // up. At 50 frames a second the period is 20 ms: after a deadline of 100 ms the next is 120. A
    // frame done at 110 sleeps 10 ms; one done at 130 moves the deadline to 130 and does not
    // sleep.
    next_frame_ += period;
    // After a frame that ran long, start the count again instead of racing to catch up.
    if (next_frame_ < now) next_frame_ = now;
    std::this_thread::sleep_until(next_frame_);
}

int Runner::run() {
    // Connected before setup is announced, since the application receives setup as an event too.
    for_each_app_event([this](auto& event, auto handler) { ofAddListener(event, app_.get(), handler, OF_EVENT_ORDER_APP); });
    ofAddListener(ofEvents().keyPressed, this, &Runner::on_escape, OF_EVENT_ORDER_AFTER_APP);

    ofEventArgs args;
    ofNotifyEvent(ofEvents().setup, args);
    // Time spent in setup must not count against the first frame.
    next_frame_ = std::chrono::steady_clock::now();
    for (;;) {
        glfwPollEvents();
        // A press whose character did not come in this poll goes out now, in time for this frame's
        // update.
        deliver_pending_key();
        // The first way to end wins: a signal that arrives while the close control's exit runs
        // does not turn that run into one ended by the signal.
        if (exit_notified_ || stop_requested_) break;
        if (const int signal_number = pending_signal.load(); signal_number != 0) {
            status_ = signal_number;
            break;
        }

        ofNotifyEvent(ofEvents().update, args);
        // Asked anew each frame, because a resize changes it and drawing needs pixels, not window
        // coordinates.
        int framebuffer_width = 0, framebuffer_height = 0;
        glfwGetFramebufferSize(window().handle, &framebuffer_width, &framebuffer_height);
        of_core_internal::beginFrame(framebuffer_width, framebuffer_height);
        ofNotifyEvent(ofEvents().draw, args);
        glfwSwapBuffers(window().handle);
        wait_for_next_frame();
        // Advanced last, so update and draw of one frame see the same number.
        of_core_internal::advanceFrameNum();
    }
    shut_down();
    return status_;
}

// The order matters. Exit is announced while the application is still connected and the context
// still exists. The listeners are removed before app_ is reset, because removal needs the
// application's address and nothing may be left pointing at a destroyed object. The window and its
// context go after everything that holds GL objects.
void Runner::shut_down() {
    notify_exit_once();
    ofRemoveListener(ofEvents().keyPressed, this, &Runner::on_escape, OF_EVENT_ORDER_AFTER_APP);
    for_each_app_event([this](auto& event, auto handler) { ofRemoveListener(event, app_.get(), handler, OF_EVENT_ORDER_APP); });
    // The application's textures go while their context is still current.
    app_.reset();
    of_core_internal::releaseSharedGLObjects();
    glfwDestroyWindow(window().handle);
    window().handle = nullptr;
    window().width = window().height = 0;
    glfwTerminate();
}

void report_glfw_error(int code, const char* description) {
    ofLogError(kModule) << "GLFW error " << code << ": " << description;
}

// The lambdas capture nothing, which lets them convert to GLFW's function pointers.
void install_window_callbacks(GLFWwindow* handle) {
    glfwSetWindowCloseCallback(handle, [](GLFWwindow*) {
        if (active_runner) active_runner->on_close_request();
    });
    glfwSetKeyCallback(handle, [](GLFWwindow*, int key, int scancode, int action, int mods) {
        if (active_runner) active_runner->on_key(key, scancode, action, mods);
    });
    glfwSetCharCallback(handle, [](GLFWwindow*, unsigned int codepoint) {
        if (active_runner) active_runner->on_character(codepoint);
    });
    glfwSetCursorPosCallback(handle, [](GLFWwindow*, double x, double y) {
        if (active_runner) active_runner->on_cursor(x, y);
    });
    glfwSetMouseButtonCallback(handle, [](GLFWwindow*, int button, int action, int mods) {
        if (active_runner) active_runner->on_button(button, action, mods);
    });
    glfwSetScrollCallback(handle, [](GLFWwindow*, double x, double y) {
        if (active_runner) active_runner->on_scroll(x, y);
    });
    glfwSetCursorEnterCallback(handle, [](GLFWwindow*, int entered) {
        if (active_runner) active_runner->on_enter(entered == GLFW_TRUE);
    });
    glfwSetWindowSizeCallback(handle, [](GLFWwindow*, int width, int height) {
        // Recorded even when no Runner is active, so the reported size stays right between opening
        // the window and running.
        window().width = width;
        window().height = height;
        if (active_runner) active_runner->on_resize(width, height);
    });
}

// GLFW allows glfwTerminate() even after a failed glfwInit(). Since this never returns,
// ofSetupOpenGL() can go on as if each step had succeeded.
[[noreturn]] void fail_to_open(const std::string& reason) {
    ofLogFatalError(kModule) << "cannot open the window: " << reason;
    glfwTerminate();
    std::exit(EXIT_FAILURE);
}

}  // namespace

void ofSetupOpenGL(int width, int height, ofWindowMode mode) {
    if (window().handle != nullptr) {
        ofLogWarning(kModule) << "ofSetupOpenGL(): the window is already open";
        return;
    }
    // Image buffers of a few hundred KB come and go at every zone set-up, for weeks. With glibc's
    // threshold fixed, each is mapped on its own and handed back when freed, rather than the
    // threshold rising and the heap growing in pieces that it keeps.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Installed before glfwInit(), so that errors during initialisation are logged too.
    glfwSetErrorCallback(report_glfw_error);
    if (!glfwInit()) fail_to_open("the window system is not available (is DISPLAY set?)");
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    // A null monitor gives an ordinary window; any mode but OF_WINDOW covers the primary monitor.
    GLFWmonitor* monitor = mode == OF_WINDOW ? nullptr : glfwGetPrimaryMonitor();
    GLFWwindow* handle = glfwCreateWindow(width, height, window().title.c_str(), monitor, nullptr);
    if (handle == nullptr) fail_to_open("no OpenGL 2.1 context");
    // glewInit() looks up the GL functions through the current context, so this must come first.
    glfwMakeContextCurrent(handle);
    if (const GLenum result = glewInit(); result != GLEW_OK)
        fail_to_open(reinterpret_cast<const char*>(glewGetErrorString(result)));
    // The frame rate is kept by the main loop, not by the display's refresh.
    glfwSwapInterval(0);

    Window& state = window();
    state.handle = handle;
    // The size actually granted may differ from the one asked for, so it is read back.
    glfwGetWindowSize(handle, &state.width, &state.height);
    install_window_callbacks(handle);
    install_signal_handlers();
}

int ofRunApp(ofBaseApp* app) {
    // Owned from the first line, so the application is destroyed on the early returns as well. The
    // caller must pass an object made with new and not delete it.
    std::unique_ptr<ofBaseApp> owned(app);
    if (!owned) {
        ofLogError(kModule) << "ofRunApp(): no application to run";
        return EXIT_FAILURE;
    }
    if (window().handle == nullptr) {
        ofLogError(kModule) << "ofRunApp(): no window; call ofSetupOpenGL first";
        return EXIT_FAILURE;
    }
    Runner runner(std::move(owned));
    active_runner = &runner;
    const int status = runner.run();
    // Cleared before the Runner goes out of scope, so no later callback can reach it.
    active_runner = nullptr;
    return status;
}

void ofSetWindowTitle(const std::string& title) {
    window().title = title;
    if (window().handle != nullptr) glfwSetWindowTitle(window().handle, title.c_str());
}

// Read at each wait, so a change made during a frame already applies at that frame's end.
void ofSetFrameRate(int frames_per_second) { window().frame_rate = frames_per_second; }

// 0 before the window is opened and again after the run has shut down.
int ofGetWidth() { return window().width; }

int ofGetHeight() { return window().height; }

bool ofHasWindow() { return window().handle != nullptr; }
