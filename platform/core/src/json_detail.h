#pragma once
// Reading a JSON file with the outcome a save needs to decide whether it may merge into it.

#include <string>

#include "ofJson.h"

namespace of_json_detail {

enum class ReadOutcome {
    parsed,      // one whole JSON value (text after it ignored)
    missing,     // no such file
    unreadable,  // exists but could not be read (a folder, no permission)
    no_value,    // empty, or broken before a first value began (such as a plain word)
    broken,      // broken after an object or array had begun: part of the text is unusable
};

struct JsonReading {
    ReadOutcome outcome;
    ofJson document;  // discarded unless parsed
};

// Every outcome but parsed logs one "ofLoadJson" error line naming shown_path.
JsonReading read_json_file(const std::string& resolved_path, const std::string& shown_path);

}  // namespace of_json_detail
