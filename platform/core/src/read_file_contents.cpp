// Reading a settings file must never stop the main loop: a named pipe in its place would make a
// plain open wait for a writer forever, and a device file could be acted upon by the open alone.
// So only regular files are opened, without blocking, and checked again once open.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_detail.h"

namespace {

using of_file_detail::FileContents;
using Found = FileContents::Found;

// What stands at the path, as stat (following links) tells it; a regular file needs reading.
FileContents kind_of(const struct stat& entry) {
    if (S_ISREG(entry.st_mode)) return {Found::text, {}, {}};
    if (S_ISDIR(entry.st_mode)) return {Found::folder, {}, {}};
    return {Found::other_kind, {}, of_file_detail::not_a_regular_file(entry.st_mode)};
}

class OpenFile {
public:
    explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }

private:
    int fd_;
};

bool read_all(int fd, std::string& text) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

std::string of_file_detail::not_a_regular_file(mode_t mode) {
    const char* kind = S_ISFIFO(mode)  ? "a named pipe"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                                        : "something else";
    return std::string("it is ") + kind + ", not a regular file";
}

FileContents of_file_detail::read_file_contents(const std::string& resolved_file) {
    struct stat entry {};
    if (::stat(resolved_file.c_str(), &entry) != 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return {missing ? Found::nothing : Found::unreadable, {}, {}};
    }
    if (FileContents kind = kind_of(entry); kind.found != Found::text) return kind;

    const OpenFile file(resolved_file);
    if (file.fd() < 0) return {Found::unreadable, {}, {}};
    // The path may have been replaced by something else since the stat above.
    if (::fstat(file.fd(), &entry) != 0) return {Found::unreadable, {}, {}};
    FileContents contents = kind_of(entry);
    if (contents.found == Found::text && !read_all(file.fd(), contents.text)) return {Found::unreadable, {}, {}};
    return contents;
}
