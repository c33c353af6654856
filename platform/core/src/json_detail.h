#pragma once
// Reading a JSON file with the outcome a save needs to decide whether it may merge into it.

#include <cstddef>
#include <string>

#include "ofJson.h"

namespace of_json_detail {

// The deepest nesting of arrays and objects a file may have: the document is level 1 and a
// panel's member level 2, so no settings file comes near. The pretty form indents a value 4
// blanks per level, so a save writes at most about 130 bytes for each byte read, and the
// recursive writer stays far from the end of the stack.
inline constexpr std::size_t max_json_depth = 64;

enum class ReadOutcome {
    parsed,      // one whole JSON value (text after it ignored)
    missing,     // no such file
    unreadable,  // exists but could not be read (a folder, no permission, a loop of links)
    not_a_file,  // a named pipe, a socket or a device: never read
    no_value,    // empty, or broken before a first value began (such as a plain word)
    broken,      // broken after an object or array had begun: part of the text is unusable
    too_deep,    // nests deeper than max_json_depth; not read further than that
};

struct JsonReading {
    ReadOutcome outcome;
    ofJson document;    // discarded unless parsed
    std::string fault;  // what the "ofLoadJson" line said after the path; empty when parsed
};

// Every outcome but parsed logs one "ofLoadJson" error line naming shown_path.
JsonReading read_json_file(const std::string& resolved_path, const std::string& shown_path);

}  // namespace of_json_detail
