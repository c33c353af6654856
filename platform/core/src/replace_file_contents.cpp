// A save must never leave a settings file half written: the operator's calibration lives there.
// So the new bytes go to a temporary file beside the old one and only a finished, synced file
// is renamed over it; rename within one folder replaces the old file in one step.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <boost/filesystem.hpp>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "file_detail.h"

namespace fs = boost::filesystem;

namespace {

std::string reason_of(int error_number) { return std::generic_category().message(error_number); }

// A new file beside the target, removed again unless it has been renamed over the target.
class PendingFile {
public:
    explicit PendingFile(const fs::path& target) {
        static std::atomic<unsigned> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        for (int attempt = 0; attempt < 100; ++attempt) {
            fs::path candidate = target.parent_path() /
                                 ("." + target.filename().string() + ".saving-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(stamp) + "-" + std::to_string(counter++));
            // 0666 so that the umask decides a new file's mode, as for any file the user creates.
            fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0) {
                path_ = candidate;
                return;
            }
            if (errno != EEXIST) break;
        }
        error_ = errno;
    }
    ~PendingFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty() && !renamed_) ::unlink(path_.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Each step returns false and keeps errno in error() when it fails.
    bool opened() const { return fd_ >= 0; }

    bool write_all(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                return fail();
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    bool set_mode(mode_t mode) { return ::fchmod(fd_, mode) == 0 || fail(); }

    // On disk before the rename, so a crash right after it cannot leave an empty file.
    bool sync_and_close() {
        if (::fsync(fd_) != 0) return fail();
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 || fail();
    }

    bool rename_over(const fs::path& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) return fail();
        renamed_ = true;
        return true;
    }

    int error() const { return error_; }

private:
    bool fail() {
        error_ = errno;
        return false;
    }

    int fd_ = -1;
    int error_ = 0;
    fs::path path_;
    bool renamed_ = false;
};

// The rename itself is only durable once the folder's entry is on disk; a failure here cannot
// undo the save, which has already replaced the file.
void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Where the bytes must go: the path itself or, for a symbolic link, the end of its chain of
// links, which need not exist yet. Renaming over a link would replace the link itself. Only the
// last component needs following; the kernel follows links in the folders on the way. Nothing
// when the chain does not end (a loop) or changes while it is read.
std::optional<fs::path> link_destination(fs::path path) {
    constexpr int most_links = 40;  // as many as the kernel follows in one path
    for (int links = 0; links <= most_links; ++links) {
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return path;
        boost::system::error_code error;
        const fs::path next = fs::read_symlink(path, error);
        if (error) return std::nullopt;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> of_file_detail::replace_file_contents(const std::string& resolved_file,
                                                                std::string_view bytes) {
    const std::optional<fs::path> destination = link_destination(resolved_file);
    if (!destination) return reason_of(ELOOP);
    const fs::path& target = *destination;
    const bool through_link = target != fs::path(resolved_file);
    struct stat old_file {};
    const bool replacing = ::stat(target.c_str(), &old_file) == 0;
    if (replacing) {
        if (S_ISDIR(old_file.st_mode)) return reason_of(EISDIR);
        if (!S_ISREG(old_file.st_mode)) return not_a_regular_file(old_file.st_mode);
        // A file its owner made read-only is not to be replaced behind their back.
        if (::access(target.c_str(), W_OK) != 0) return reason_of(errno);
    }

    PendingFile pending(target);
    if (!pending.opened()) {
        // A link to a missing file is written through, but no folder is made for its target.
        if (through_link && !replacing)
            return "its symbolic link leads to " + target.string() + ", which cannot be created: " +
                   reason_of(pending.error());
        return reason_of(pending.error());
    }
    const bool written = pending.write_all(bytes) &&
                         (!replacing || pending.set_mode(old_file.st_mode & 07777)) &&
                         pending.sync_and_close() && pending.rename_over(target);
    if (!written) return reason_of(pending.error());
    sync_folder(target.parent_path());
    return std::nullopt;
}
