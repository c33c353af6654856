#pragma once
// The simulated world of one libfreenect context, read from KZ_SIM_* environment variables when
// the context is created (see README.md beside this file).

#include <optional>
#include <string>
#include <vector>

struct SimDevice {
    std::string serial;
    double appearAfterSeconds = 0;  // listed and openable only this long after the context was created
    long frameLimit = -1;           // depth frames delivered before the device falls silent; -1: no limit
    bool failsToOpen = false;
    bool withoutColour = false;     // the video stream starts but never delivers
    bool refusesDepth = false;      // opens, but its depth stream cannot be started
    double stallSeconds = 0;        // after its first frame, one event wait hangs this long
};

struct SimConfig {
    bool failInit = false;
    std::vector<SimDevice> devices;  // in the order libfreenect lists them
    std::string depthScenePath;      // empty: every depth frame reads 0 (no reading)
    std::string colourScenePath;     // empty: every colour frame is black
    double framesPerSecond = 30;
    float emitterDistanceCm = 7.5f;
    float cameraDistanceCm = 2.4f;
    float zeroPlanePixelSizeMm = 0.1042f;
    float zeroPlaneDistanceMm = 120.0f;
    double tiltDegrees = 0;
    std::string tracePath;           // empty: no trace
};

// Empty, with the reason in error, when a variable cannot be read.
std::optional<SimConfig> readSimConfig(std::string& error);
