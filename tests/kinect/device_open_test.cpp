// Which device open() takes, what it reads from it, and the lines when it cannot.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "kinect_log_lines.h"
#include "ofxKinect.h"
#include "sim_world.h"

namespace {

using test_support::LogCapture;
using test_support::LogLine;
using namespace std::chrono_literals;

// Kinect objects are locals of the test bodies, so they are destroyed before log and world, and
// anything they log while closing still goes to the capture.
class DeviceOpen : public OverSimulatedKinect<> {
protected:
    // A failed ASSERT_TRUE in here returns from start() alone; the calling test records the
    // failure and runs on.
    static void start(ofxKinect& kinect) {
        kinect.setRegistration(true);
        ASSERT_TRUE(kinect.init(false, false, true));
    }

    LogCapture log;
    SimWorld world;
};

class DeviceOrder : public OverSimulatedKinect<::testing::TestWithParam<const char*>> {
protected:
    LogCapture log;
    SimWorld world;
};

TEST_P(DeviceOrder, FirstOpenTakesTheLowestSerialAndTheNextTakesTheOther) {
    // The world is set before any init(), since the simulation serves these settings to the next
    // context that is created.
    world.devices(GetParam());
    ofxKinect first, second, third;
    for (ofxKinect* kinect : {&first, &second, &third}) ASSERT_TRUE(kinect->init(false, false, true));

    ASSERT_TRUE(first.open(-1));
    EXPECT_EQ(first.getSerial(), "A0001");
    // The id is the place in serial order, not in the list: with "B0002,A0001" the device listed
    // second still gets id 0.
    EXPECT_EQ(first.getDeviceId(), 0);
    EXPECT_TRUE(first.isConnected());

    ASSERT_TRUE(second.open(-1));
    EXPECT_EQ(second.getSerial(), "B0002");
    EXPECT_EQ(second.getDeviceId(), 1);

    // Both devices are held by now, so asking for any free one finds none. That gives a warning,
    // and comparing the whole log also shows that the two successful opens wrote nothing.
    EXPECT_FALSE(third.open(-1));
    EXPECT_FALSE(third.isConnected());
    EXPECT_EQ(log.lines(), std::vector<LogLine>{kinectWarning("no available devices found")});
}

// The first letter of the list picks the test's name, so "B0002,A0001" runs as ListedBThenA.
INSTANTIATE_TEST_SUITE_P(ListOrders, DeviceOrder, ::testing::Values("B0002,A0001", "A0001,B0002"),
                         [](const auto& info) { return std::string(info.param[0] == 'B' ? "ListedBThenA" : "ListedAThenB"); });

TEST_F(DeviceOpen, GeometryComesFromTheDevice) {
    // Four different numbers, in the order of the checks below, so that two values swapped on the
    // way would show.
    world.devices("A0001").geometry("6.25,3.5,0.2084,135");
    ofxKinect kinect;
    start(kinect);
    ASSERT_TRUE(kinect.open());
    EXPECT_FLOAT_EQ(kinect.getSensorEmitterDistance(), 6.25f);
    EXPECT_FLOAT_EQ(kinect.getSensorCameraDistance(), 3.5f);
    EXPECT_FLOAT_EQ(kinect.getZeroPlanePixelSize(), 0.2084f);
    EXPECT_FLOAT_EQ(kinect.getZeroPlaneDistance(), 135.0f);
}

TEST_F(DeviceOpen, ADeviceThatFailsToOpenIsNamedByItsPlaceInSerialOrder) {
    // B0002 is listed first but sorts second, so the error must name device 1, not 0. The first
    // object takes A0001, which leaves the failing device as the one free choice for the second.
    world.devices("B0002:fail,A0001");
    ofxKinect first, second;
    start(first);
    start(second);
    ASSERT_TRUE(first.open());
    EXPECT_EQ(first.getSerial(), "A0001");

    EXPECT_FALSE(second.open());
    EXPECT_FALSE(second.isConnected());
    EXPECT_EQ(second.getDeviceId(), -1);
    EXPECT_EQ(log.lines(), std::vector<LogLine>{kinectError("could not open device 1")});
}

TEST_F(DeviceOpen, ADepthStreamThatCannotStartIsReportedAndTheDeviceClosed) {
    world.devices("A0001:nodepth");
    ofxKinect kinect;
    start(kinect);
    ASSERT_TRUE(kinect.open());  // the device itself opened; its stream fails on the grab thread

    // The close happens on another thread, so its effect is polled for; the deadline keeps a
    // device that stays open from hanging the test. update() is not called here, so no
    // reconnecting try can add lines to the log.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (kinect.isConnected() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(kinect.isConnected());
    EXPECT_EQ(log.lines(),
              std::vector<LogLine>{kinectError("grab thread: could not start the depth stream of device A0001, closing it")});
}

TEST_F(DeviceOpen, ChosenIndexCountsInSerialOrder) {
    // Sorted by serial, the list becomes A0001, B0002, C0003, so index 2 is C0003 although it is
    // listed first.
    world.devices("C0003,A0001,B0002");
    ofxKinect kinect;
    start(kinect);
    ASSERT_TRUE(kinect.open(2));
    EXPECT_EQ(kinect.getSerial(), "C0003");
    EXPECT_EQ(kinect.getDeviceId(), 2);

    ofxKinect taken;
    start(taken);
    // A device in use and an index past the end are refused with the same error line, apart from
    // the number.
    EXPECT_FALSE(taken.open(2));  // held by the first object
    EXPECT_FALSE(taken.open(3));  // no such device
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{kinectError("could not open device 2"), kinectError("could not open device 3")}));
}

TEST_F(DeviceOpen, FailedInitLogsOnceAndLeavesTheObjectInert) {
    world.devices("A0001").failingInit();
    ofxKinect kinect;
    kinect.setRegistration(true);
    EXPECT_FALSE(kinect.init(false, false, true));
    EXPECT_FALSE(kinect.isInitialized());
    EXPECT_FALSE(kinect.open(-1));
    EXPECT_FALSE(kinect.isConnected());

    // No frame and no reopening, however long it runs.
    updateFor(kinect, 3.5s);
    // The 3.5 seconds above outlast the three-second wait between reconnecting tries, so a try on
    // this object would have shown in the log.
    EXPECT_FALSE(kinect.isFrameNew());
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{kinectError("init(): freenect_init failed"),
                                                    kinectWarning("open(): cannot open, init not called")}));
}

TEST_F(DeviceOpen, OpenWithoutInitIsRefused) {
    world.devices("A0001");
    ofxKinect kinect;
    EXPECT_FALSE(kinect.open());
    EXPECT_EQ(log.lines(), std::vector<LogLine>{kinectWarning("open(): cannot open, init not called")});
}

TEST_F(DeviceOpen, ANewObjectIsNotConnectedAndHasNoDevice) {
    ofxKinect kinect;
    EXPECT_FALSE(kinect.isInitialized());
    EXPECT_FALSE(kinect.isConnected());
    EXPECT_FALSE(kinect.isFrameNew());
    EXPECT_EQ(kinect.getDeviceId(), -1);
    EXPECT_EQ(kinect.getSerial(), "");
    // With neither init() nor open() called, update() must return without logging.
    kinect.update();
    EXPECT_EQ(log.lines(), std::vector<LogLine>{});
}

}  // namespace
