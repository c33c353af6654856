#pragma once
// One argument of an OSC message: its type tag and its value.

#include <cstdint>

// The character that stands for the argument's type in the message's type tag string.
enum ofxOscArgType : char {
    OFXOSC_TYPE_INT32 = 'i',
};

struct ofxOscArg {
    ofxOscArgType type;
    std::int32_t int32_value;
};
