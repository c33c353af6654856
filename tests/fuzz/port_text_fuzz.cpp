// Any bytes as the osc_port text, taken the way the application takes it: ofApp::set_sender
// with the host fixed at 127.0.0.1. Nothing is sent.
//
// The text is accepted when a formatted stream read of an int takes a number from its start
// (leading white space, one sign, digits; a number beyond 32 bits fails the read). Then:
// - a number in 1..65535 aims the sender at 127.0.0.1 on that port, and nothing is logged;
// - any other number is refused by the sender with its "port out of range" line naming the
//   number (the sender records the number it was asked for, but keeps its socket), and the
//   application logs nothing.
// A text that is not accepted logs the application's one line naming the text, the sender is
// not set up again (no line of its own, its host and port as they were).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "ofApp.h"
#include "support/log_capture.h"

namespace {

using fuzz_support::require;
using test_support::LogLine;

constexpr const char* kHost = "127.0.0.1";
// How the application's line for a text without a number ends, after the text in JSON form.
constexpr const char* kNoNumberEnd = "\" does not begin with a 32-bit decimal number; the sender keeps its destination";

std::optional<int> stream_read_int(const std::string& text) {
    std::istringstream in(text);
    int number = 0;
    if (!(in >> number)) return std::nullopt;
    return number;
}

class Harness {
public:
    Harness() {
        ofSetLogLevel(OF_LOG_ERROR);
        app_->osc_host = kHost;
    }

    void run(const std::string& text) {
        const std::optional<int> number = stream_read_int(text);
        // A destination other than the one the text names, so that "unchanged" and "set" differ.
        const int previous_port = number == 1 ? 2 : 1;
        require(app_->osc_sender.setup(kHost, previous_port), "the sender cannot be aimed at loopback");
        log_.forget();

        app_->osc_port = text;  // no set-up ran, so no reaction is attached: set_sender is called here
        app_->set_sender();

        const std::vector<LogLine> lines = log_.lines();
        const ofxOscSenderSettings& settings = app_->osc_sender.getSettings();
        const bool one_error = lines.size() == 1 && lines.front().level == OF_LOG_ERROR;
        if (!number) {
            require(one_error && lines.front().module == "ofApp" && lines.front().message.starts_with("osc_port \"") &&
                        lines.front().message.ends_with(kNoNumberEnd),
                    "a text without a number did not log the application's one line");
            require(settings.host == kHost && settings.port == previous_port,
                    "a text without a number changed the destination");
            return;
        }
        require(settings.host == kHost && settings.port == *number,
                "the sender was not given the number the text names");
        if (*number >= 1 && *number <= 65535) {
            require(lines.empty(), "a port in range logged a line");
            return;
        }
        const std::string refusal = "couldn't create sender to " + std::string(kHost) + " on port " +
                                    std::to_string(*number) + ": port out of range";
        require(one_error && lines.front().module == "ofxOscSender" && lines.front().message == refusal,
                "a number outside 1..65535 was not refused by the sender with its line");
    }

private:
    test_support::LogCapture log_;
    // Value-initialised, as the application's main makes it.
    std::unique_ptr<ofApp> app_ = std::make_unique<ofApp>();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    harness.run(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
