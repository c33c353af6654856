/*
 * Checks what the log statements write, first on the console and then into a recorder. The
 * parameterised suite sends one statement per table row to the console channel and compares the
 * captured stdout and stderr with exact texts. The tests after it put a LogCapture in place and
 * compare the lines it recorded by level, module and message. Channel and threshold are set
 * through free functions and not per statement, so the console suite sets both before it writes.
 */
#include <gtest/gtest.h>

#include "ofLog.h"
#include "test_support.h"

using core_test::LogLine;
using core_test::LogCapture;

namespace {

// One statement and the exact text expected on either stream. One of the two texts is empty in
// each row, because a line goes to a single stream.
struct ConsoleCase {
    ofLogLevel level;
    const char* module;
    const char* message;
    const char* expected_stdout;
    const char* expected_stderr;
};

// Level names are padded to seven characters inside the brackets, as in "notice " and " error ".
// An empty module drops the "module: " part altogether. Error and fatal lines belong on stderr,
// the three lower levels on stdout.
const ConsoleCase console_cases[] = {
    {OF_LOG_VERBOSE, "ofxCvImage", "allocate(): reallocating", "[verbose] ofxCvImage: allocate(): reallocating\n", ""},
    {OF_LOG_NOTICE, "", "zero plane dist: 120mm", "[notice ] zero plane dist: 120mm\n", ""},
    {OF_LOG_WARNING, "ofxKinect", "no available devices found", "[warning] ofxKinect: no available devices found\n", ""},
    {OF_LOG_ERROR, "ofxOscSender", "couldn't create sender to empty host", "",
     "[ error ] ofxOscSender: couldn't create sender to empty host\n"},
    {OF_LOG_FATAL_ERROR, "", "stop", "", "[ fatal ] stop\n"},
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a row. Without it the
// struct would be printed as raw bytes, pointers included.
void PrintTo(const ConsoleCase& line, std::ostream* out) {
    std::string name = ofGetLogLevelName(line.level);
    std::erase(name, ' ');
    *out << name;
}

// One statement of the level's own kind, as platform code writes it.
void log_statement(ofLogLevel level, const std::string& module, const std::string& message) {
    // The default branch serves OF_LOG_FATAL_ERROR, the one table level without a case;
    // OF_LOG_SILENT would end up there too.
    switch (level) {
        case OF_LOG_VERBOSE: ofLogVerbose(module) << message; break;
        case OF_LOG_NOTICE: ofLogNotice(module) << message; break;
        case OF_LOG_WARNING: ofLogWarning(module) << message; break;
        case OF_LOG_ERROR: ofLogError(module) << message; break;
        default: ofLogFatalError(module) << message; break;
    }
}

class ConsoleChannel : public testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleChannel, WritesTheLineFormOnItsLevelsStream) {
    const ConsoleCase& line = GetParam();
    ofSetLoggerChannel(nullptr);
    // The lowest threshold, since a higher one would drop the verbose row.
    ofSetLogLevel(OF_LOG_VERBOSE);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    log_statement(line.level, line.module, line.message);
    // Both captures end before the first comparison, so a failure message reaches the real
    // console.
    const std::string written_out = testing::internal::GetCapturedStdout();
    const std::string written_err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written_out, line.expected_stdout);
    EXPECT_EQ(written_err, line.expected_stderr);
}

INSTANTIATE_TEST_SUITE_P(Levels, ConsoleChannel, testing::ValuesIn(console_cases));

TEST(LogStatement, AssemblesItsPartsAndWritesOneLineWhenTheStatementEnds) {
    LogCapture recorder;
    {
        // A named object keeps the statement open until the inner scope closes, which lets the
        // test see that nothing is recorded before the destructor runs. The temporaries below end
        // at their semicolon.
        ofLogNotice log;
        log << "sensor-camera dist:  " << 2.4f << "cm";
        EXPECT_TRUE(recorder.lines().empty());
    }
    ofLogError("ofLoadJson") << "Error loading json from " << std::string("a.json") << ": file doesn't exist";
    ofLogWarning("ofxKinect", "no available devices found");
    ofLog(OF_LOG_NOTICE, "plain");
    EXPECT_EQ(recorder.lines(), (std::vector<LogLine>{
                                    {OF_LOG_NOTICE, "", "sensor-camera dist:  2.4cm"},
                                    {OF_LOG_ERROR, "ofLoadJson", "Error loading json from a.json: file doesn't exist"},
                                    {OF_LOG_WARNING, "ofxKinect", "no available devices found"},
                                    {OF_LOG_NOTICE, "", "plain"},
                                }));
}

TEST(LogThreshold, DropsLinesBelowIt) {
    struct Case {
        ofLogLevel threshold;
        std::vector<ofLogLevel> written;
    };
    // The threshold itself still passes: OF_LOG_WARNING drops verbose and notice and keeps three
    // levels. OF_LOG_SILENT drops even fatal lines.
    const Case cases[] = {
        {OF_LOG_VERBOSE, {OF_LOG_VERBOSE, OF_LOG_NOTICE, OF_LOG_WARNING, OF_LOG_ERROR, OF_LOG_FATAL_ERROR}},
        {OF_LOG_WARNING, {OF_LOG_WARNING, OF_LOG_ERROR, OF_LOG_FATAL_ERROR}},
        {OF_LOG_FATAL_ERROR, {OF_LOG_FATAL_ERROR}},
        {OF_LOG_SILENT, {}},
    };
    for (const Case& c : cases) {
        // A new recorder per round, so lines of an earlier threshold are not counted again.
        LogCapture recorder;
        ofSetLogLevel(c.threshold);
        ofLogVerbose() << "v";
        ofLogNotice() << "n";
        ofLogWarning() << "w";
        ofLogError() << "e";
        ofLogFatalError() << "f";
        std::vector<ofLogLevel> written;
        for (const auto& line : recorder.lines()) written.push_back(line.level);
        EXPECT_EQ(written, c.written) << "threshold " << c.threshold;
    }
}

}  // namespace
