#pragma once
// JSON files and the settings files of panels.

#include <nlohmann/json.hpp>
#include <string>

#include "ofParameter.h"

using ofJson = nlohmann::json;

// Reads and parses the file at the resolved path. Logs under "ofLoadJson" and returns a
// discarded (no value) document when the file is missing or its text is not JSON.
ofJson ofLoadJson(const std::string& filename);

// Writes the document in pretty form (four blanks, no final newline), creating missing folders.
// Returns false, leaving any earlier file unchanged, when it cannot.
bool ofSavePrettyJson(const std::string& filename, const ofJson& document);

// A group's parameters into and out of the group's member of a document.
void ofSerialize(ofJson& document, const ofParameterGroup& group);
void ofDeserialize(const ofJson& document, ofParameterGroup& group);
