#pragma once
// Records every log line, verbose and up, with the moment it was written, instead of printing
// it. Lines may come from any thread (the Kinect's grab thread logs too). The previous channel
// and threshold come back when the capture goes.

#include <chrono>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ofLog.h"

namespace test_support {

struct LogLine {
    ofLogLevel level;
    std::string module;
    std::string message;
    bool operator==(const LogLine&) const = default;
};

// The console's form of the line, so that a failing comparison reads like the log.
inline std::ostream& operator<<(std::ostream& out, const LogLine& line) {
    return out << "[" << ofGetLogLevelName(line.level) << "] " << line.module << ": " << line.message;
}

inline LogLine warning_line(std::string module, std::string message) {
    return {OF_LOG_WARNING, std::move(module), std::move(message)};
}
inline LogLine error_line(std::string module, std::string message) {
    return {OF_LOG_ERROR, std::move(module), std::move(message)};
}

class LogCapture {
public:
    using Clock = std::chrono::steady_clock;

    LogCapture() : previous_channel_(ofGetLoggerChannel()), previous_level_(ofGetLogLevel()) {
        ofSetLoggerChannel(channel_);
        ofSetLogLevel(OF_LOG_VERBOSE);
    }
    ~LogCapture() {
        ofSetLoggerChannel(previous_channel_);
        ofSetLogLevel(previous_level_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy: another thread may add lines meanwhile.
    std::vector<LogLine> lines() const {
        std::lock_guard lock(channel_->mutex);
        std::vector<LogLine> lines;
        for (const auto& entry : channel_->entries) lines.push_back(entry.line);
        return lines;
    }
    // When each line was written, in the order of lines().
    std::vector<Clock::time_point> times() const {
        std::lock_guard lock(channel_->mutex);
        std::vector<Clock::time_point> times;
        for (const auto& entry : channel_->entries) times.push_back(entry.time);
        return times;
    }
    // The lines so far, which are then forgotten.
    std::vector<LogLine> take() {
        std::lock_guard lock(channel_->mutex);
        std::vector<LogLine> taken;
        for (const auto& entry : channel_->entries) taken.push_back(entry.line);
        channel_->entries.clear();
        return taken;
    }
    void forget() {
        std::lock_guard lock(channel_->mutex);
        channel_->entries.clear();
    }

private:
    struct Entry {
        LogLine line;
        Clock::time_point time;
    };
    struct Channel : ofBaseLoggerChannel {
        void log(ofLogLevel level, const std::string& module, const std::string& message) override {
            std::lock_guard lock(mutex);
            entries.push_back({{level, module, message}, Clock::now()});
        }
        mutable std::mutex mutex;
        std::vector<Entry> entries;
    };

    std::shared_ptr<Channel> channel_ = std::make_shared<Channel>();
    std::shared_ptr<ofBaseLoggerChannel> previous_channel_;
    ofLogLevel previous_level_;
};

}  // namespace test_support
