/*
 * Turns file names into full paths under one data folder, which is worked out from the
 * executable's place on first use unless a root was set before. The folder text is shared by the
 * process and guarded by a mutex. Relative names are appended to it, while absolute ones bypass
 * it.
 */
#include "ofFileUtils.h"

#include <errno.h>

#include <boost/filesystem.hpp>
#include <mutex>
#include <optional>

#include "file_detail.h"

namespace fs = boost::filesystem;

namespace {

// A folder in the form the data folder keeps: absolute, canonical when it exists, ending in "/".
std::string folder_form(const fs::path& folder) {
    boost::system::error_code error;
    fs::path absolute = fs::absolute(folder, error);
    if (error) absolute = folder;
    fs::path canonical = fs::canonical(absolute, error);
    // Canonicalising fails for a folder that does not exist yet, and then the plain absolute form
    // is kept.
    std::string text = (error ? absolute : canonical).string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

// The running executable's folder, read from the kernel rather than from the working folder.
fs::path executable_folder() {
    boost::system::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) executable = fs::absolute(program_invocation_name, error);
    return executable.parent_path();
}

struct DataFolder {
    std::mutex mutex;
    std::optional<std::string> path;
};

DataFolder& data_folder() {
    static DataFolder folder;
    return folder;
}

}  // namespace

std::string ofGetDataPath() {
    auto& folder = data_folder();
    std::lock_guard lock(folder.mutex);
    // For /opt/app/bin/tool this climbs two folders from /opt/app/bin and gives /opt/data/.
    if (!folder.path) folder.path = folder_form(executable_folder() / "../../data/");
    return *folder.path;
}

void ofSetDataPathRoot(const std::string& root) {
    auto& folder = data_folder();
    std::lock_guard lock(folder.mutex);
    folder.path = folder_form(root);
}

std::string ofToDataPath(const std::string& path) {
    if (!path.empty() && path.front() == '/') {
        boost::system::error_code error;
        fs::path canonical = fs::canonical(path, error);
        return error ? path : canonical.string();
    }
    // ofGetDataPath takes the mutex, which is not recursive, so this must not run while the mutex
    // is held.
    return ofGetDataPath() + path;
}

std::string of_file_detail::shown_data_path(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    fs::path resolved(ofGetDataPath() + path);
    boost::system::error_code error;
    fs::path working_folder = fs::current_path(error);
    if (error) return resolved.string();
    // Compares the path texts without touching the disk. An empty result means no relative form
    // exists, so the full path is shown.
    fs::path relative = resolved.lexically_relative(working_folder);
    return relative.empty() ? resolved.string() : relative.string();
}
