#pragma once
// JSON files and the settings files of panels.

#include <nlohmann/json.hpp>
#include <string>

#include "ofParameter.h"

using ofJson = nlohmann::json;

// Reads and parses the file at the resolved path; text after the first complete value is
// ignored. Logs under "ofLoadJson" with the resolved path (a relative name shown relative to
// the working folder) and returns a discarded (no value) document when the file is missing,
// cannot be read, is not a regular file (a named pipe or a device is never opened for reading),
// nests arrays and objects deeper than 64 levels, or its text is not one whole JSON value from
// its start.
ofJson ofLoadJson(const std::string& filename);

// Writes the document in pretty form (four blanks, members in byte order, no final newline),
// creating missing folders. The new text goes to a temporary file beside the old one, which is
// flushed to disk and then renamed over it, so a save that fails anywhere leaves the old file
// byte for byte as it was; it logs one error line and returns false.
bool ofSavePrettyJson(const std::string& filename, const ofJson& document);

// Sets the group's member of the document to the group's values as strings, keeping the
// member's other keys and the document's other members. The document must be an object, null
// or hold no value, and the group's member an object, null or absent; otherwise nothing is
// changed and false is returned.
bool ofSerialize(ofJson& document, const ofParameterGroup& group);

// Assigns, in the group's order, each parameter whose name the group's member holds; listeners
// run before the next name is read. Nothing is clamped.
void ofDeserialize(const ofJson& document, ofParameterGroup& group);
