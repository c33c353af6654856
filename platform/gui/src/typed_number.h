#pragma once
// Reading a number that the operator typed into a slider's number entry.

#include <optional>
#include <string>

namespace gui_text {

// The integer at the start of the text, as a formatted stream reads it: leading white space
// skipped, one sign, digits up to the first other character. A number too large for long long
// reads as its nearest limit. None when the text does not begin with a number.
std::optional<long long> read_typed_integer(const std::string& text);

}  // namespace gui_text
