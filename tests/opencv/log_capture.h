/*
 * Swaps a recording channel into openFrameworks' global logger. The constructor saves the current
 * channel and level, then installs its own; each message becomes a LogLine in the channel's
 * vector, which tests read through lines() and empty with clear(). Because the logger is global,
 * overlapping captures must end in reverse order of creation, or one of them stops collecting
 * while it still lives.
 */
#pragma once
// Collects every log line, verbose and up, while it lives; the previous channel and threshold
// come back when it goes.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ofLog.h"

struct LogLine {
    ofLogLevel level;
    std::string module;
    std::string message;
    bool operator==(const LogLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const LogLine& line) {
    return out << "[" << ofGetLogLevelName(line.level) << "] " << line.module << ": " << line.message;
}

class LogCapture {
public:
    // The initialisers read the logger's state before the body replaces it; the other way round,
    // the capture would save its own channel and level.
    LogCapture() : previousChannel(ofGetLoggerChannel()), previousLevel(ofGetLogLevel()) {
        ofSetLoggerChannel(channel);
        ofSetLogLevel(OF_LOG_VERBOSE);
    }
    ~LogCapture() {
        ofSetLoggerChannel(previousChannel);
        ofSetLogLevel(previousLevel);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Refers to the live vector: later log calls extend it, and it must not be used after the
    // capture is gone.
    const std::vector<LogLine>& lines() const { return channel->lines; }
    void clear() { channel->lines.clear(); }

private:
    struct Channel : ofBaseLoggerChannel {
        void log(ofLogLevel level, const std::string& module, const std::string& message) override {
            lines.push_back({level, module, message});
        }
        std::vector<LogLine> lines;
    };

    std::shared_ptr<Channel> channel = std::make_shared<Channel>();
    std::shared_ptr<ofBaseLoggerChannel> previousChannel;
    ofLogLevel previousLevel;
};
