#pragma once
// The scene the simulated libfreenect serves to the next context created in this process: its
// KZ_SIM_* variables, and scene files in a temporary folder of the test's own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

class ofxKinect;

class SimWorld {
public:
    SimWorld();   // no device, nothing set
    ~SimWorld();  // clears the variables; the folder goes with the object
    SimWorld(const SimWorld&) = delete;
    SimWorld& operator=(const SimWorld&) = delete;

    // SERIAL[:appear=SECONDS][:frames=N][:stall=SECONDS][:fail][:nocolor], comma-separated, in list order.
    SimWorld& devices(const std::string& list);
    SimWorld& framesPerSecond(double rate);
    SimWorld& geometry(const std::string& emitterCameraPixelSizeZeroPlane);
    SimWorld& tilt(double degrees);
    SimWorld& failingInit();
    // Each frame is 640 × 480 distances in millimetres; they play in order, looping.
    SimWorld& depthFrames(const std::vector<std::vector<std::uint16_t>>& frames);
    SimWorld& colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

private:
    test_support::TempFolder folder_;
};

// True when the process loaded the simulated libfreenect rather than the real one.
bool runsOverSimulatedKinect();

// Every test here talks to the simulated libfreenect, never to a real device.
template <class Base = ::testing::Test>
class OverSimulatedKinect : public Base {
protected:
    void SetUp() override {
        ASSERT_TRUE(runsOverSimulatedKinect()) << "LD_LIBRARY_PATH must put the simulated libfreenect first";
    }
};

std::vector<std::uint16_t> uniformFrame(std::uint16_t millimetres);

// Calls update about 60 times a second until done() or the time is up; true if done() held.
bool updateUntil(ofxKinect& kinect, std::chrono::duration<double> limit, const std::function<bool()>& done);
void updateFor(ofxKinect& kinect, std::chrono::duration<double> duration);
