#pragma once
// The osc_port setting is text; this is how it becomes a number for the sender.

#include <optional>
#include <string>

// The decimal number at the start of the text, as a formatted read takes it: leading white
// space skipped, one optional sign, digits up to the first other character. Nothing when the
// text does not begin so, or when the number does not fit a 32-bit signed int. Whether the
// number is a usable UDP port is the sender's to judge.
std::optional<int> read_port_number(const std::string& text);
