#pragma once
// Small helpers for the core tests: recorded log lines, temporary folders, whole-file reads,
// and running a piece of code in a child process under limits the test itself must not have.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ofLog.h"

namespace core_test {

struct LogLine {
    ofLogLevel level;
    std::string module;
    std::string message;
    bool operator==(const LogLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const LogLine& line) {
    return out << "[" << ofGetLogLevelName(line.level) << "] " << line.module << ": " << line.message;
}

inline LogLine error_line(std::string module, std::string message) {
    return {OF_LOG_ERROR, std::move(module), std::move(message)};
}

class RecordingChannel : public ofBaseLoggerChannel {
public:
    void log(ofLogLevel level, const std::string& module, const std::string& message) override {
        lines.push_back({level, module, message});
    }
    std::vector<LogLine> lines;
};

// Records every line while it lives, at the verbose threshold the application runs with.
class LogRecorder {
public:
    LogRecorder() {
        ofSetLogLevel(OF_LOG_VERBOSE);
        ofSetLoggerChannel(channel_);
    }
    ~LogRecorder() { ofSetLoggerChannel(nullptr); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const std::vector<LogLine>& lines() const { return channel_->lines; }
    std::vector<LogLine> take() { return std::exchange(channel_->lines, {}); }

private:
    std::shared_ptr<RecordingChannel> channel_ = std::make_shared<RecordingChannel>();
};

// A fresh folder under /tmp, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kz-core-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = std::filesystem::canonical(pattern);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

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

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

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
        LogRecorder recorder;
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
