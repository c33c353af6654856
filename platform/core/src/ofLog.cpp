/*
 * Gathers each message in a temporary ofLog object and hands it to the current channel when that
 * object is destroyed. The level test comes at that point too, so a message below the threshold is
 * still built. The threshold is atomic, and a mutex guards the channel pointer.
 */
#include "ofLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

std::atomic<ofLogLevel> log_threshold{OF_LOG_NOTICE};

std::mutex& channel_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ofBaseLoggerChannel>& current_channel() {
    static std::shared_ptr<ofBaseLoggerChannel> channel = std::make_shared<ofConsoleLoggerChannel>();
    return channel;
}

}  // namespace

void ofSetLogLevel(ofLogLevel level) { log_threshold = level; }

ofLogLevel ofGetLogLevel() { return log_threshold; }

// Each name is padded to seven characters so that the text after the bracket lines up.
std::string ofGetLogLevelName(ofLogLevel level) {
    switch (level) {
        case OF_LOG_VERBOSE: return "verbose";
        case OF_LOG_NOTICE: return "notice ";
        case OF_LOG_WARNING: return "warning";
        case OF_LOG_ERROR: return " error ";
        case OF_LOG_FATAL_ERROR: return " fatal ";
        case OF_LOG_SILENT: return "silent ";
    }
    return "unknown";
}

void ofConsoleLoggerChannel::log(ofLogLevel level, const std::string& module, const std::string& message) {
    std::string line = "[" + ofGetLogLevelName(level) + "] ";
    if (!module.empty()) line += module + ": ";
    line += message;
    line += '\n';
    // One write per line, so lines from the grab thread and the main thread never interleave.
    std::FILE* stream = level >= OF_LOG_ERROR ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

void ofSetLoggerChannel(std::shared_ptr<ofBaseLoggerChannel> channel) {
    std::lock_guard lock(channel_mutex());
    // A null argument brings the console channel back, so the current channel is never null and
    // the destructor can use it unchecked.
    current_channel() = channel ? std::move(channel) : std::make_shared<ofConsoleLoggerChannel>();
}

std::shared_ptr<ofBaseLoggerChannel> ofGetLoggerChannel() {
    std::lock_guard lock(channel_mutex());
    // Returns a shared copy, so a channel replaced meanwhile lives until its log call ends, and
    // the mutex is not held during that call.
    return current_channel();
}

ofLog::ofLog() : ofLog(WithModule{}, OF_LOG_NOTICE, std::string()) {}

ofLog::ofLog(ofLogLevel level) : ofLog(WithModule{}, level, std::string()) {}

ofLog::ofLog(ofLogLevel level, const std::string& message) : ofLog(WithModule{}, level, std::string()) { message_ << message; }

ofLog::ofLog(WithModule, ofLogLevel level, std::string module) : level_(level), module_(std::move(module)) {}

ofLog::~ofLog() {
    // The first test is needed because a silent message would pass the comparison when the
    // threshold is silent too.
    if (level_ == OF_LOG_SILENT || level_ < log_threshold.load()) return;
    ofGetLoggerChannel()->log(level_, module_, message_.str());
}
