#pragma once
// Drives a panel the way the window does, without a window: input goes through the window's
// events by priority, and frames are counted by hand.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ofCoreInternal.h"  // advanceFrameNum: the runner's end of a frame
#include "ofEvents.h"
#include "ofParameter.h"

namespace gui_test {

// What the runner does after each shown frame.
inline void end_frame() { of_core_internal::advanceFrameNum(); }

// Each returns true when a listener took the event.
inline bool mouse(ofEvent<ofMouseEventArgs>& event, ofMouseEventArgs::Type type, float x, float y, int button) {
    ofMouseEventArgs args;
    args.type = type;
    args.x = x;
    args.y = y;
    args.button = button;
    return event.notify(args);
}
inline bool press(float x, float y, int button = OF_MOUSE_BUTTON_LEFT) {
    return mouse(ofEvents().mousePressed, ofMouseEventArgs::Pressed, x, y, button);
}
inline bool drag(float x, float y, int button = OF_MOUSE_BUTTON_LEFT) {
    return mouse(ofEvents().mouseDragged, ofMouseEventArgs::Dragged, x, y, button);
}
inline bool release(float x, float y, int button = OF_MOUSE_BUTTON_LEFT) {
    return mouse(ofEvents().mouseReleased, ofMouseEventArgs::Released, x, y, button);
}
inline bool scroll(float x, float y, float scroll_y, float scroll_x = 0) {
    ofMouseEventArgs args;
    args.type = ofMouseEventArgs::Scrolled;
    args.x = x;
    args.y = y;
    args.scrollX = scroll_x;
    args.scrollY = scroll_y;
    return ofEvents().mouseScrolled.notify(args);
}
inline bool click(float x, float y) {
    const bool taken = press(x, y);
    release(x, y);
    return taken;
}

// A key as the window reports it: the key code, and the character typed, if any.
inline bool key(int key_code, std::uint32_t codepoint = 0) {
    ofKeyEventArgs args;
    args.type = ofKeyEventArgs::Pressed;
    args.key = key_code;
    args.codepoint = codepoint;
    return ofEvents().keyPressed.notify(args);
}
// Types ASCII text, one key per character.
inline void type(const std::string& text) {
    for (unsigned char character : text) key(character, character);
}

// Every value assigned to a parameter, as a listener attached after the controls sees it.
template <class T>
class AssignmentRecorder {
public:
    explicit AssignmentRecorder(ofParameter<T>& parameter) : parameter_(parameter) {
        parameter_.addListener(this, &AssignmentRecorder::record, OF_EVENT_ORDER_AFTER_APP);
    }
    ~AssignmentRecorder() { parameter_.removeListener(this, &AssignmentRecorder::record, OF_EVENT_ORDER_AFTER_APP); }
    AssignmentRecorder(const AssignmentRecorder&) = delete;
    AssignmentRecorder& operator=(const AssignmentRecorder&) = delete;

    const std::vector<T>& values() const { return values_; }
    void forget() { values_.clear(); }

private:
    void record(T& value) { values_.push_back(value); }

    ofParameter<T> parameter_;
    std::vector<T> values_;
};

// Counts the events of one kind that reach a listener at the given priority.
template <class Args>
class EventCounter {
public:
    EventCounter(ofEvent<Args>& event, int priority) : event_(event) {
        ofAddListener(event_, this, &EventCounter::count, priority);
    }
    ~EventCounter() { ofRemoveListener(event_, this, &EventCounter::count); }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;

    int seen() const { return seen_; }

private:
    void count(Args&) { ++seen_; }

    ofEvent<Args>& event_;
    int seen_ = 0;
};

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kz-gui-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = std::filesystem::canonical(pattern);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace gui_test
