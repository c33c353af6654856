#pragma once
// The window's events, delivered by priority: panels at 0, the application at 100, the
// runner's own Escape handling at 200. A listener that returns true takes the event.

#include <cstdint>

#include "ofEvent.h"

enum ofKeys {
    OF_KEY_BACKSPACE = 8,
    OF_KEY_TAB = 9,
    OF_KEY_RETURN = 13,
    OF_KEY_ESC = 27,
    OF_KEY_DEL = 127,
    OF_KEY_MODIFIER = 0x0100,
    OF_KEY_LEFT = OF_KEY_MODIFIER + 100,
    OF_KEY_UP = OF_KEY_MODIFIER + 101,
    OF_KEY_RIGHT = OF_KEY_MODIFIER + 102,
    OF_KEY_DOWN = OF_KEY_MODIFIER + 103,
    OF_KEY_HOME = OF_KEY_MODIFIER + 106,
    OF_KEY_END = OF_KEY_MODIFIER + 107,
};

enum ofMouseButton {
    OF_MOUSE_BUTTON_LEFT = 0,
    OF_MOUSE_BUTTON_MIDDLE = 1,
    OF_MOUSE_BUTTON_RIGHT = 2,
};

struct ofEventArgs {};

struct ofKeyEventArgs : ofEventArgs {
    enum Type { Pressed, Released };
    Type type = Pressed;
    int key = 0;            // the character or OF_KEY_ code
    int keycode = 0;        // the window system's key code
    int scancode = 0;
    std::uint32_t codepoint = 0;  // the Unicode character typed, 0 for none
    bool isRepeat = false;
    int modifiers = 0;
};

struct ofMouseEventArgs : ofEventArgs {
    enum Type { Pressed, Moved, Released, Dragged, Scrolled, Entered, Exited };
    Type type = Moved;
    float x = 0;
    float y = 0;
    int button = OF_MOUSE_BUTTON_LEFT;
    float scrollX = 0;
    float scrollY = 0;
    int modifiers = 0;
};

struct ofResizeEventArgs : ofEventArgs {
    int width = 0;
    int height = 0;
};

struct ofCoreEvents {
    ofEvent<ofEventArgs> setup;
    ofEvent<ofEventArgs> update;
    ofEvent<ofEventArgs> draw;
    ofEvent<ofEventArgs> exit;

    ofEvent<ofKeyEventArgs> keyPressed;
    ofEvent<ofKeyEventArgs> keyReleased;

    ofEvent<ofMouseEventArgs> mouseMoved;
    ofEvent<ofMouseEventArgs> mouseDragged;
    ofEvent<ofMouseEventArgs> mousePressed;
    ofEvent<ofMouseEventArgs> mouseReleased;
    ofEvent<ofMouseEventArgs> mouseScrolled;
    ofEvent<ofMouseEventArgs> mouseEntered;
    ofEvent<ofMouseEventArgs> mouseExited;

    ofEvent<ofResizeEventArgs> windowResized;
};

// The events of the one window of the run.
ofCoreEvents& ofEvents();

// The number of frames whose drawing the window has completed; 0 before the first ends.
std::uint64_t ofGetFrameNum();
