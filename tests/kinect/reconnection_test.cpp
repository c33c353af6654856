// Reopening a device that does not deliver: when update() tries, what it logs, and when it stops.

#include <gtest/gtest.h>

#include <string>

#include "kinect_log_lines.h"
#include "ofxKinect.h"
#include "sim_world.h"

namespace {

using test_support::LogCapture;
using test_support::LogLine;
using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

std::string retry(int depth, int colour, int attempt) {
    return "update(): device -1 isn't delivering data. depth: " + std::to_string(depth) + " color: " +
           std::to_string(colour) + "  , reconnecting tries: " + std::to_string(attempt);
}

class Reconnection : public OverSimulatedKinect<> {
protected:
    LogCapture log;
    SimWorld world;
};

TEST_F(Reconnection, WithoutADeviceFiveTriesComeAboutThreeSecondsApartThenSilence) {
    ofxKinect kinect;
    kinect.setRegistration(true);
    ASSERT_TRUE(kinect.init(false, false, true));
    EXPECT_FALSE(kinect.open(-1));
    const auto firstUpdate = LogCapture::Clock::now();
    // However slowly a loaded machine runs the updates, the fifth try comes; then a full wait
    // and more passes without a sixth.
    const LogLine fifthTry = kinectWarning(retry(0, 0, 5));
    ASSERT_TRUE(updateUntil(kinect, 40s, [&] { return log.lines().size() >= 10 && log.lines()[9] == fifthTry; }))
        << ::testing::PrintToString(log.lines());
    updateFor(kinect, 4s);

    std::vector<LogLine> expected{kinectWarning("no available devices found")};
    for (int attempt = 1; attempt <= 5; ++attempt) {
        expected.push_back(kinectWarning(retry(0, 0, attempt)));
        expected.push_back(kinectWarning("no available devices found"));
    }
    ASSERT_EQ(log.lines(), expected);

    // Never sooner than the wait; the upper bound only catches a wait far longer than it.
    const auto times = log.times();
    auto previous = firstUpdate;
    for (std::size_t line = 1; line < times.size(); line += 2) {
        const double gap = Seconds(times[line] - previous).count();
        EXPECT_GT(gap, 3.0) << "before " << expected[line].message;
        EXPECT_LT(gap, 5.0) << "before " << expected[line].message;
        previous = times[line];
    }
    EXPECT_FALSE(kinect.isConnected());
}

TEST_F(Reconnection, ADeviceAttachedLaterIsOpenedByATryAndItsFramesFlow) {
    world.devices("A0001:appear=7").depthFrames({uniformFrame(1200)});
    ofxKinect kinect;
    kinect.setRegistration(true);
    ASSERT_TRUE(kinect.init(false, false, true));
    EXPECT_FALSE(kinect.open(-1));
    // Tries at about 3, 6 and 9 seconds; the one after the device appears opens it.
    ASSERT_TRUE(updateUntil(kinect, 20s, [&] { return kinect.isFrameNew(); }));

    EXPECT_TRUE(kinect.isConnected());
    EXPECT_EQ(kinect.getSerial(), "A0001");
    EXPECT_EQ(int(kinect.getDepthPixels()[0]), 204);

    // Every try before the device was there found none; the one after it opened it.
    const auto lines = log.lines();
    ASSERT_GE(lines.size(), 4u);
    ASSERT_EQ(lines.size() % 2, 0u) << "the last try should have opened the device";
    EXPECT_EQ(lines[0], kinectWarning("no available devices found"));
    const int tries = int(lines.size() / 2);
    EXPECT_GE(tries, 2);  // the device was not there for the try at about 3 seconds
    for (int attempt = 1; attempt <= tries; ++attempt) {
        EXPECT_EQ(lines[std::size_t(2 * attempt - 1)], kinectWarning(retry(0, 0, attempt)));
        if (attempt < tries) {
            EXPECT_EQ(lines[std::size_t(2 * attempt)], kinectWarning("no available devices found"));
        }
    }

    // A delivering device is left alone.
    log.forget();
    updateFor(kinect, 3.5s);
    EXPECT_EQ(log.lines(), std::vector<LogLine>{});
}

struct Watch {
    const char* name;
    const char* devices;
    double tiltDegrees;
    bool video;
    // The first tries, each more than three seconds after the one before (or the open); when
    // empty, none within seven seconds of opening.
    std::vector<std::string> warnings;
};

void PrintTo(const Watch& watch, std::ostream* out) { *out << watch.name; }

class DeliveryWatch : public OverSimulatedKinect<::testing::TestWithParam<Watch>> {
protected:
    LogCapture log;
    SimWorld world;
};

TEST_P(DeliveryWatch, TriesOnlyWhileAStreamHasNotDelivered) {
    const Watch& watch = GetParam();
    world.devices(watch.devices).tilt(watch.tiltDegrees);
    ofxKinect kinect;
    kinect.setRegistration(true);
    ASSERT_TRUE(kinect.init(false, watch.video, true));
    ASSERT_TRUE(kinect.open(-1));
    const auto opened = LogCapture::Clock::now();

    std::vector<LogLine> expected;
    for (const auto& warning : watch.warnings) expected.push_back(kinectWarning(warning));
    if (expected.empty()) {
        updateFor(kinect, 7s);
    } else {
        // A loaded machine may run the updates late, never early: wait for the count, not a time.
        EXPECT_TRUE(updateUntil(kinect, 20s, [&] { return log.lines().size() >= expected.size(); }));
    }
    EXPECT_EQ(log.lines(), expected);

    auto previous = opened;
    for (const auto& time : log.times()) {
        EXPECT_GT(Seconds(time - previous).count(), 3.0);
        previous = time;
    }
    EXPECT_TRUE(kinect.isConnected());
    EXPECT_EQ(kinect.getSerial(), "A0001");
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeliveryWatch,
    ::testing::Values(
        Watch{"SilentDeviceIsReopenedEveryThreeSeconds", "A0001:frames=0", 0.0, false, {retry(0, 0, 1), retry(0, 0, 2)}},
        Watch{"TiltWithinOneDegreeDoesNotDelay", "A0001:frames=0", 0.5, false, {retry(0, 0, 1), retry(0, 0, 2)}},
        Watch{"TiltOfExactlyOneDegreeDoesNotDelay", "A0001:frames=0", 1.0, false, {retry(0, 0, 1), retry(0, 0, 2)}},
        Watch{"MotorAwayFromItsTargetHoldsTheWait", "A0001:frames=0", 5.0, false, {}},
        Watch{"DeviceThatDeliveredIsNeverReopened", "A0001:frames=3", 0.0, false, {}},
        // Each reopen brings depth frames, which start the count again.
        Watch{"MissingColourIsRetriedAndDepthFramesResetTheCount", "A0001:nocolor", 0.0, true,
              {retry(1, 0, 1), retry(1, 0, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
