#pragma once
// File handling shared by the JSON functions and the settings files; not part of the public
// headers.

#include <sys/types.h>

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

// What a whole read of the path found, symbolic links followed.
struct FileContents {
    enum class Found {
        text,        // a regular file, read whole into text
        nothing,     // no such file
        folder,      // a folder, which holds no text
        other_kind,  // a named pipe, a socket or a device: never opened for reading
        unreadable,  // there, but it could not be read (no permission, a loop of links)
    };
    Found found;
    std::string text;
    std::string kind_reason;  // for other_kind: not_a_regular_file() of what stands there
};

// Reads a regular file whole. Anything else is told apart before it is opened, since opening a
// named pipe waits for a writer and opening a device can act on it; the open cannot block either,
// and the open file is checked again in case the path changed in between.
FileContents read_file_contents(const std::string& resolved_file);

// "it is a named pipe, not a regular file" and the like, for a mode that is neither a regular
// file nor a folder.
std::string not_a_regular_file(mode_t mode);

// Replaces the file's content with exactly these bytes, or leaves it as it was: the bytes go to
// a temporary file in the same folder, which is synced and renamed over the file. A symbolic
// link is followed, so the link stays and its target is replaced, or created when it is missing
// and its folder exists. Only a regular file is replaced. Returns the reason of a failure,
// nothing on success; no temporary file is left behind either way.
std::optional<std::string> replace_file_contents(const std::string& resolved_file, std::string_view bytes);

}  // namespace of_file_detail
