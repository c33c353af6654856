#pragma once
// The data folder and path resolution.

#include <string>

// The data folder: fixed the first time it is needed, from the running executable's own place
// (its folder joined with "../../data/", so build/bin/x uses data/ at the project root), never
// from the working folder; canonical when it exists then, otherwise as joined. Ends with "/".
std::string ofGetDataPath();

// For tests only: points the data folder at another place (canonical when it exists), so
// in-process tests never touch the project's data folder. The application never calls it.
void ofSetDataPathRoot(const std::string& root);

// A path beginning with "/" is used as it is (canonical when it exists); any other is appended
// to the data folder with its "." and ".." kept.
std::string ofToDataPath(const std::string& path);
