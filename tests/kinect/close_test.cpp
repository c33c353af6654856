// close(): the grab thread stops within its bound, the device is given back and forgotten.

#include <gtest/gtest.h>

#include <memory>

#include "kinect_log_lines.h"
#include "ofxKinect.h"
#include "sim_world.h"

namespace {

using test_support::LogCapture;
using test_support::LogLine;
using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

class Close : public OverSimulatedKinect<> {
protected:
    LogCapture log;
    SimWorld world;
};

TEST_F(Close, StopsTheGrabThreadAndForgetsTheDevice) {
    world.devices("A0001").depthFrames({uniformFrame(1200)});
    ofxKinect kinect;
    ASSERT_TRUE(kinect.init(false, false, true));
    ASSERT_TRUE(kinect.open());
    ASSERT_TRUE(updateUntil(kinect, 5s, [&] { return kinect.isFrameNew(); }));

    const auto start = std::chrono::steady_clock::now();
    kinect.close();
    EXPECT_LT(Seconds(std::chrono::steady_clock::now() - start).count(), 5.01);

    EXPECT_FALSE(kinect.isConnected());
    EXPECT_EQ(kinect.getDeviceId(), -1);
    EXPECT_EQ(kinect.getSerial(), "");
    EXPECT_FALSE(kinect.isFrameNew());
    kinect.update();
    EXPECT_FALSE(kinect.isFrameNew());
    EXPECT_EQ(int(kinect.getDepthPixels()[0]), 204);  // the last image stays

    kinect.close();  // again: nothing to do
    EXPECT_FALSE(kinect.isConnected());

    // The device is free for another object.
    ofxKinect next;
    ASSERT_TRUE(next.init(false, false, true));
    EXPECT_TRUE(next.open());
    EXPECT_EQ(next.getSerial(), "A0001");
    EXPECT_EQ(log.lines(), std::vector<LogLine>{});
}

TEST_F(Close, DestroyingAnOpenObjectClosesIt) {
    world.devices("A0001");
    {
        ofxKinect kinect;
        ASSERT_TRUE(kinect.init(false, true, true));
        ASSERT_TRUE(kinect.open());
    }
    ofxKinect next;
    ASSERT_TRUE(next.init(false, false, true));
    EXPECT_TRUE(next.open());
    EXPECT_EQ(log.lines(), std::vector<LogLine>{});
}

TEST_F(Close, WithoutADeviceOnlyForgets) {
    ofxKinect kinect;
    kinect.close();
    ASSERT_TRUE(kinect.init(false, false, true));
    EXPECT_FALSE(kinect.open());
    log.forget();
    const auto start = std::chrono::steady_clock::now();
    kinect.close();
    kinect.close();
    EXPECT_LT(Seconds(std::chrono::steady_clock::now() - start).count(), 0.5);
    EXPECT_EQ(log.lines(), std::vector<LogLine>{});
}

TEST_F(Close, AGrabThreadThatHangsIsLeftBehindAndKeepsItsDeviceUntilItEnds) {
    // After its first frame the device's event wait hangs for seven seconds.
    world.devices("A0001:stall=7");
    ofxKinect kinect;
    ASSERT_TRUE(kinect.init(false, false, true));
    ASSERT_TRUE(kinect.open());
    ASSERT_TRUE(updateUntil(kinect, 5s, [&] { return kinect.isFrameNew(); }));

    const auto start = std::chrono::steady_clock::now();
    kinect.close();
    const double waited = Seconds(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(waited, 5.0);
    EXPECT_LT(waited, 6.0);
    EXPECT_FALSE(kinect.isConnected());
    EXPECT_EQ(kinect.getSerial(), "");
    EXPECT_EQ(log.lines(), std::vector<LogLine>{kinectWarning(
                               "close(): grab thread did not stop within 5000 ms, leaving it to end on its own")});

    // The hanging thread still holds the device; once it ends, the device can be opened again.
    ofxKinect next;
    ASSERT_TRUE(next.init(false, false, true));
    EXPECT_FALSE(next.open());
    EXPECT_TRUE(updateUntil(next, 5s, [&] { return next.open(); }));
    EXPECT_EQ(next.getSerial(), "A0001");
    kinect.update();  // the object that let go stays usable
    EXPECT_TRUE(kinect.isInitialized());
}

}  // namespace
