/*
 * Tells whether text is only whitespace; empty text counts as blank.
 */
#include "ofUtils.h"

#include <algorithm>
#include <cctype>

bool ofIsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}
