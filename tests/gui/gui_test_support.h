#pragma once
// Drives a panel the way the window does, without a window: input goes through the window's
// events by priority, and frames are counted by hand. The shared temporary folder and file
// helpers are at hand under this namespace too.

#include <cstdint>
#include <string>
#include <vector>

#include "ofCoreInternal.h"  // advanceFrameNum: the runner's end of a frame
#include "ofEvents.h"
#include "ofParameter.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace gui_test {

using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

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

}  // namespace gui_test
