#pragma once
// Helpers for the core tests: the shared log capture, temporary folders and file reads, plus
// working in another folder, listing one, and running a piece of code in a child process under
// limits the test itself must not have.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ofLog.h"
#include "support/file_text.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace core_test {

using test_support::error_line;
using test_support::LogCapture;
using test_support::LogLine;
using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

// Works in another folder while it lives.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(previous_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path previous_;
};

inline std::vector<std::string> folder_entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the body in a forked child and hands back the log lines it recorded. The child leaves
// through _exit, so nothing of the test framework runs twice.
inline std::vector<LogLine> log_lines_of_child(const std::function<void()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) std::abort();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        LogCapture recorder;
        body();
        std::string report;
        for (const auto& line : recorder.lines())
            report += std::to_string(line.level) + '\t' + line.module + '\t' + line.message + '\n';
        for (std::string_view rest(report); !rest.empty();) {
            const ssize_t written = ::write(channel[1], rest.data(), rest.size());
            if (written <= 0) ::_exit(2);
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {{OF_LOG_FATAL_ERROR, "child", "did not finish"}};

    std::vector<LogLine> lines;
    std::istringstream in(report);
    for (std::string level, module, message; std::getline(in, level, '\t') && std::getline(in, module, '\t') &&
                                             std::getline(in, message);)
        lines.push_back({static_cast<ofLogLevel>(std::stoi(level)), module, message});
    return lines;
}

}  // namespace core_test
