#pragma once
// What a panel's load and save controls do with its settings file.

#include <string>

#include "ofParameter.h"

// Assigns to the group's parameters the values its member of the file holds.
void ofLoadSettingsFile(ofParameterGroup& group, const std::string& filename);

// Merges the group's current values into the file as it is on disk now, and writes it whole.
void ofSaveSettingsFile(const ofParameterGroup& group, const std::string& filename);
