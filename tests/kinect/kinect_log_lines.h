#pragma once
// The lines the Kinect layer logs under its own module, as a LogCapture records them.

#include <string>
#include <utility>

#include "support/log_capture.h"

inline test_support::LogLine kinectWarning(std::string message) {
    return test_support::warning_line("ofxKinect", std::move(message));
}
inline test_support::LogLine kinectError(std::string message) {
    return test_support::error_line("ofxKinect", std::move(message));
}
