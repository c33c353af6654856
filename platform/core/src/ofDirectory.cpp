#include <boost/filesystem.hpp>

#include "file_detail.h"
#include "ofLog.h"

namespace fs = boost::filesystem;

bool of_file_detail::create_folders_for(const std::string& resolved_file) {
    fs::path folder = fs::path(resolved_file).parent_path();
    if (folder.empty()) return true;
    boost::system::error_code error;
    fs::create_directories(folder, error);
    if (!error) return true;
    // A path streams in quotes with '&' escaping any '"' or '&' in it; the line wraps that in
    // one more pair of quotes.
    ofLogError("ofDirectory") << "createDirectory(): couldn't create directory " << '"' << folder << '"'
                              << ": " << error.message();
    return false;
}
