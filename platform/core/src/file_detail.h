#pragma once
// File handling shared by the JSON functions and the settings files; not part of the public
// headers.

#include <optional>
#include <string>
#include <string_view>

namespace of_file_detail {

// The resolved path as the lines of a load show it: for a relative name, the data folder joined
// with it and written relative to the working folder; a name beginning with "/" as it is.
std::string shown_data_path(const std::string& path);

// Creates every missing folder on the way to the file. When one cannot be made, logs the
// "ofDirectory" line and returns false.
bool create_folders_for(const std::string& resolved_file);

// Replaces the file's content with exactly these bytes, or leaves it as it was: the bytes go to
// a temporary file in the same folder, which is synced and renamed over the file. A symbolic
// link is followed, so the link stays and its target is replaced. Returns the reason of a
// failure, nothing on success; no temporary file is left behind either way.
std::optional<std::string> replace_file_contents(const std::string& resolved_file, std::string_view bytes);

}  // namespace of_file_detail
