#pragma once
// The data folder and path resolution.

#include <string>

// The data folder: fixed the first time it is needed (see the README for its place), canonical
// when it exists then. Ends with "/".
std::string ofGetDataPath();

// A path beginning with "/" is used as it is (canonical when it exists); any other is appended
// to the data folder with its "." and ".." kept.
std::string ofToDataPath(const std::string& path);
