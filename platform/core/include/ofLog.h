#pragma once
// Log lines in the platform's console form: "[level  ] module: message".

#include <memory>
#include <sstream>
#include <string>

enum ofLogLevel {
    OF_LOG_VERBOSE = 0,
    OF_LOG_NOTICE = 1,
    OF_LOG_WARNING = 2,
    OF_LOG_ERROR = 3,
    OF_LOG_FATAL_ERROR = 4,
    OF_LOG_SILENT = 5,
};

void ofSetLogLevel(ofLogLevel level);
ofLogLevel ofGetLogLevel();

// The level's name padded to seven characters, as it stands between the brackets.
std::string ofGetLogLevelName(ofLogLevel level);

class ofBaseLoggerChannel {
public:
    virtual ~ofBaseLoggerChannel() = default;
    virtual void log(ofLogLevel level, const std::string& module, const std::string& message) = 0;
};

// Verbose, notice and warning to standard output; error and fatal to standard error.
class ofConsoleLoggerChannel : public ofBaseLoggerChannel {
public:
    void log(ofLogLevel level, const std::string& module, const std::string& message) override;
};

void ofSetLoggerChannel(std::shared_ptr<ofBaseLoggerChannel> channel);
std::shared_ptr<ofBaseLoggerChannel> ofGetLoggerChannel();

// A log statement: the message is assembled by stream insertion and written, as one line,
// when the statement ends (the object is destroyed). Lines below the threshold are dropped.
class ofLog {
public:
    ofLog();  // notice, empty module
    explicit ofLog(ofLogLevel level);
    ofLog(ofLogLevel level, const std::string& message);
    ofLog(const ofLog&) = delete;
    ofLog& operator=(const ofLog&) = delete;
    virtual ~ofLog();

    template <class T>
    ofLog& operator<<(const T& value) {
        message_ << value;
        return *this;
    }
    ofLog& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
        message_ << manipulator;
        return *this;
    }

protected:
    struct WithModule {};
    ofLog(WithModule, ofLogLevel level, std::string module);

private:
    ofLogLevel level_;
    std::string module_;
    std::ostringstream message_;
};

struct ofLogVerbose : ofLog {
    explicit ofLogVerbose(const std::string& module = "") : ofLog(WithModule{}, OF_LOG_VERBOSE, module) {}
    ofLogVerbose(const std::string& module, const std::string& message) : ofLog(WithModule{}, OF_LOG_VERBOSE, module) { *this << message; }
};
struct ofLogNotice : ofLog {
    explicit ofLogNotice(const std::string& module = "") : ofLog(WithModule{}, OF_LOG_NOTICE, module) {}
    ofLogNotice(const std::string& module, const std::string& message) : ofLog(WithModule{}, OF_LOG_NOTICE, module) { *this << message; }
};
struct ofLogWarning : ofLog {
    explicit ofLogWarning(const std::string& module = "") : ofLog(WithModule{}, OF_LOG_WARNING, module) {}
    ofLogWarning(const std::string& module, const std::string& message) : ofLog(WithModule{}, OF_LOG_WARNING, module) { *this << message; }
};
struct ofLogError : ofLog {
    explicit ofLogError(const std::string& module = "") : ofLog(WithModule{}, OF_LOG_ERROR, module) {}
    ofLogError(const std::string& module, const std::string& message) : ofLog(WithModule{}, OF_LOG_ERROR, module) { *this << message; }
};
struct ofLogFatalError : ofLog {
    explicit ofLogFatalError(const std::string& module = "") : ofLog(WithModule{}, OF_LOG_FATAL_ERROR, module) {}
    ofLogFatalError(const std::string& module, const std::string& message) : ofLog(WithModule{}, OF_LOG_FATAL_ERROR, module) { *this << message; }
};
