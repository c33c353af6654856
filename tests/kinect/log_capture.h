/*
 * While a LogCapture lives, its channel is the openFrameworks logger, and the level is set to
 * verbose so that none of the lines is filtered out. Lines may come from other threads, such as
 * the Kinect's grab thread, so a mutex guards the entries and readers get copies. Tests compare
 * those copies with expected lines built by the two helper functions.
 */
#pragma once
// Collects log lines, with the moment each was written, instead of printing them.

#include <chrono>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "ofLog.h"

struct LoggedLine {
    ofLogLevel level;
    std::string module;
    std::string message;
    // The time is not part of a LoggedLine, so an expected line can equal a captured one.
    bool operator==(const LoggedLine& other) const {
        return level == other.level && module == other.module && message == other.message;
    }
};

// Google Test finds this by its name and argument type and uses it to print lines in failure
// messages.
inline void PrintTo(const LoggedLine& line, std::ostream* out) {
    *out << "[" << ofGetLogLevelName(line.level) << "] " << line.module << ": " << line.message;
}

inline LoggedLine kinectWarning(std::string message) { return {OF_LOG_WARNING, "ofxKinect", std::move(message)}; }
inline LoggedLine kinectError(std::string message) { return {OF_LOG_ERROR, "ofxKinect", std::move(message)}; }

class LogCapture {
public:
    using Clock = std::chrono::steady_clock;

    LogCapture() : channel_(std::make_shared<Channel>()) {
        ofSetLogLevel(OF_LOG_VERBOSE);
        ofSetLoggerChannel(channel_);
    }
    ~LogCapture() { ofSetLoggerChannel(nullptr); }
    // A copy's destructor would remove the logger channel while the other object was still
    // capturing.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LoggedLine> lines() const {
        std::lock_guard lock(channel_->mutex);
        std::vector<LoggedLine> lines;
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
    // Drops what was captured so far; the channel stays installed, so later lines are still
    // collected.
    void forget() {
        std::lock_guard lock(channel_->mutex);
        channel_->entries.clear();
    }

private:
    struct Entry {
        LoggedLine line;
        Clock::time_point time;
    };
    struct Channel : ofBaseLoggerChannel {
        mutable std::mutex mutex;
        std::vector<Entry> entries;
        void log(ofLogLevel level, const std::string& module, const std::string& message) override {
            // The clock is read under the lock too, so times never run backwards in the order of
            // the entries.
            std::lock_guard lock(mutex);
            entries.push_back({{level, module, message}, Clock::now()});
        }
    };
    std::shared_ptr<Channel> channel_;
};
