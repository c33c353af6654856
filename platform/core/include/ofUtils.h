#pragma once
// Text conversion as an output stream writes and an input stream reads.

#include <sstream>
#include <string>

// The value as an output stream writes it: ints in decimal, bools as "1"/"0", floats with at
// most six significant digits.
template <class T>
std::string ofToString(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

inline std::string ofToString(const std::string& value) { return value; }
inline std::string ofToString(const char* value) { return value; }

// The value a formatted stream read gives: leading blanks skipped, reading stops at the first
// character that cannot continue it, 0 (false) when nothing could be read, the nearest limit
// for a number out of range, any number but 0 reads as true for a bool.
template <class T>
T ofFromString(const std::string& text) {
    T value{};
    std::istringstream in(text);
    in >> value;
    return value;
}

template <>
inline std::string ofFromString<std::string>(const std::string& text) { return text; }

// True when the text holds nothing but white space: it reads as no number at all.
bool ofIsBlank(const std::string& text);
