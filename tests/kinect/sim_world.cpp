/*
 * Tells the simulated libfreenect what to serve through environment variables, and runs a Kinect's
 * update loop for the tests. A setter writes one variable and returns the object, so calls chain;
 * the two frame setters first write a scene file and pass on its path. The environment belongs to
 * the whole process, so one SimWorld should live at a time, with its settings made before the
 * Kinect's init().
 */
#include "sim_world.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#include "ofxKinect.h"
#include "scene_file.h"

namespace {

// Has to name each variable the setters write, or its value would leak into the next test.
// KZ_SIM_TRACE is left to the trace test, which sets and unsets it itself.
const char* const variables[] = {"KZ_SIM_FAIL_INIT", "KZ_SIM_DEVICES", "KZ_SIM_DEPTH_SCENE", "KZ_SIM_COLOR_SCENE",
                                 "KZ_SIM_FPS",       "KZ_SIM_GEOMETRY", "KZ_SIM_TILT"};

void set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

}  // namespace

SimWorld::SimWorld() {
    // Also removes values inherited from the shell that started the tests.
    for (const char* name : variables) unsetenv(name);
}

SimWorld::~SimWorld() {
    for (const char* name : variables) unsetenv(name);
}

SimWorld& SimWorld::devices(const std::string& list) {
    set("KZ_SIM_DEVICES", list);
    return *this;
}

SimWorld& SimWorld::framesPerSecond(double rate) {
    std::ostringstream text;
    text << rate;
    set("KZ_SIM_FPS", text.str());
    return *this;
}

SimWorld& SimWorld::geometry(const std::string& values) {
    set("KZ_SIM_GEOMETRY", values);
    return *this;
}

SimWorld& SimWorld::tilt(double degrees) {
    // Stream formatting keeps the text short: 0.5 becomes "0.5" and 5.0 becomes "5".
    std::ostringstream text;
    text << degrees;
    set("KZ_SIM_TILT", text.str());
    return *this;
}

SimWorld& SimWorld::failingInit() {
    set("KZ_SIM_FAIL_INIT", "1");
    return *this;
}

SimWorld& SimWorld::depthFrames(const std::vector<std::vector<std::uint16_t>>& frames) {
    Scene scene;
    for (const auto& frame : frames) scene.frames.push_back(depthFrameBytes(frame));
    const auto path = (folder_.path() / "depth.kzs").string();
    const auto failure = writeScene(path, scene);
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void; the test is
    // marked failed but goes on.
    EXPECT_EQ(failure, "");
    set("KZ_SIM_DEPTH_SCENE", path);
    return *this;
}

SimWorld& SimWorld::colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    Scene scene;
    scene.channels = 3;
    std::vector<std::uint8_t> frame;
    for (std::size_t pixel = 0; pixel < 640 * 480; ++pixel) frame.insert(frame.end(), {red, green, blue});
    scene.frames.push_back(frame);
    const auto path = (folder_.path() / "colour.kzs").string();
    const auto failure = writeScene(path, scene);
    EXPECT_EQ(failure, "");
    set("KZ_SIM_COLOR_SCENE", path);
    return *this;
}

bool runsOverSimulatedKinect() { return dlsym(RTLD_DEFAULT, "kz_simfreenect_name") != nullptr; }

std::vector<std::uint16_t> uniformFrame(std::uint16_t millimetres) { return std::vector<std::uint16_t>(640 * 480, millimetres); }

// done() is asked after each update and not before the first, so a condition that already holds
// still costs one update. With a limit of zero nothing runs and the result is false.
bool updateUntil(ofxKinect& kinect, std::chrono::duration<double> limit, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        kinect.update();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return false;
}

void updateFor(ofxKinect& kinect, std::chrono::duration<double> duration) {
    updateUntil(kinect, duration, [] { return false; });
}
