/*
 * Routes openFrameworks' global log output into a vector that a test can compare. The constructor
 * lowers the threshold to verbose and installs a channel that it shares with the logger. Each
 * message then becomes a LoggedLine, read through lines() and dropped by forget(), until the
 * destructor hands the logger a null channel instead.
 */
#pragma once
// Collects log lines for the duration of a test instead of printing them.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ofLog.h"

struct LoggedLine {
    ofLogLevel level;
    std::string module;
    std::string message;
    bool operator==(const LoggedLine&) const = default;
};

class LogCapture {
public:
    LogCapture() : channel_(std::make_shared<Channel>()) {
        ofSetLogLevel(OF_LOG_VERBOSE);
        ofSetLoggerChannel(channel_);
    }
    ~LogCapture() { ofSetLoggerChannel(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LoggedLine>& lines() const { return channel_->lines; }
    void forget() { channel_->lines.clear(); }

private:
    struct Channel : ofBaseLoggerChannel {
        std::vector<LoggedLine> lines;
        void log(ofLogLevel level, const std::string& module, const std::string& message) override {
            lines.push_back({level, module, message});
        }
    };
    std::shared_ptr<Channel> channel_;
};

inline void PrintTo(const LoggedLine& line, std::ostream* out) {
    *out << "[" << ofGetLogLevelName(line.level) << "] " << line.module << ": " << line.message;
}

// Builds the line a test expects for an error from the sender; equality covers level, module and
// the full text.
inline LoggedLine sender_error(std::string message) { return {OF_LOG_ERROR, "ofxOscSender", std::move(message)}; }
