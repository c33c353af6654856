// The 8-bit depth image and the colour image as the main thread sees them after update().

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "ofxKinect.h"
#include "sim_world.h"
#include "support/log_capture.h"

namespace {

using test_support::LogCapture;
using test_support::LogLine;
using namespace std::chrono_literals;

// One pair of the table below. Between the planes the grey is 255 * (4000 - mm) / 3500 in whole
// numbers: 829 mm gives 231.03, so 231, and 830 mm gives 230.96, so 230. Such neighbours pin down
// where each level changes.
struct DistanceToGrey {
    std::uint16_t millimetres;
    std::uint8_t grey;
};

// Near is white, no reading and beyond 4000 mm are black, linear in between.
const DistanceToGrey mapping[] = {
    {0, 0},     {1, 255},   {400, 255}, {500, 255}, {501, 254}, {829, 231},  {830, 230},  {843, 230},   {844, 229},
    {1200, 204}, {3025, 71}, {3026, 70}, {3039, 70}, {3040, 69}, {3986, 1},  {3987, 0},   {4000, 0},    {10000, 0},
    {10001, 0}, {65535, 0},
};

// Each test first describes the simulated device and its frames, then opens the Kinect and looks
// at the images after update(). Frames arrive while the test runs, so the tests either poll with a
// time limit or sleep first.
class DepthImage : public OverSimulatedKinect<> {
protected:
    // Comparing its lines with an empty list shows that a whole test ran without a log message.
    LogCapture log;
    SimWorld world;
};

TEST_F(DepthImage, EachDistanceOfAFrameBecomesItsGreyLevel) {
    auto frame = uniformFrame(1200);
    // The table's distances take the first pixels of the frame; the rest stay at 1200 mm, which
    // the last pixel confirms below as 255 * 2800 / 3500 = 204.
    for (std::size_t i = 0; i < std::size(mapping); ++i) frame[i] = mapping[i].millimetres;
    world.devices("A0001").depthFrames({frame});

    ofxKinect kinect;
    kinect.setRegistration(true);
    ASSERT_TRUE(kinect.init(false, false, true));
    ASSERT_TRUE(kinect.open());
    ASSERT_TRUE(updateUntil(kinect, 5s, [&] { return kinect.isFrameNew(); }));

    const ofPixels& pixels = kinect.getDepthPixels();
    // The size is asserted before pixels are indexed, so a wrong image ends the test here.
    ASSERT_EQ(pixels.getWidth(), 640);
    ASSERT_EQ(pixels.getHeight(), 480);
    ASSERT_EQ(pixels.getNumChannels(), 1);
    for (std::size_t i = 0; i < std::size(mapping); ++i) {
        // The casts make a failure print numbers; 8-bit values would be printed as characters.
        EXPECT_EQ(int(pixels[i]), int(mapping[i].grey)) << mapping[i].millimetres << " mm";
    }
    EXPECT_EQ(int(pixels[640 * 480 - 1]), 204);
    EXPECT_EQ(log.lines(), std::vector<LogLine>{});
}

// 830 mm gives 230 here as in the table, so switching registration off does not change the grey
// scale.
TEST_F(DepthImage, UnregisteredDepthMapsTheSameWay) {
    world.devices("A0001").depthFrames({uniformFrame(830)});
    ofxKinect kinect;
    kinect.setRegistration(false);
    ASSERT_TRUE(kinect.init(false, false, true));
    ASSERT_TRUE(kinect.open());
    ASSERT_TRUE(updateUntil(kinect, 5s, [&] { return kinect.isFrameNew(); }));
    EXPECT_EQ(int(kinect.getDepthPixels()[0]), 230);
}

TEST_F(DepthImage, ImagesAreBlackUntilTheFirstFrame) {
    // The device opens but delivers no frames, so the images can only hold what they were set up
    // with.
    world.devices("A0001:frames=0");
    ofxKinect kinect;
    ASSERT_TRUE(kinect.init(false, true, true));
    ASSERT_TRUE(kinect.open());
    // Gives an unexpected frame time to arrive before update() looks for one.
    std::this_thread::sleep_for(100ms);
    kinect.update();

    EXPECT_FALSE(kinect.isFrameNew());
    const ofPixels& depth = kinect.getDepthPixels();
    const ofPixels& colour = kinect.getPixels();
    EXPECT_EQ(depth.size(), 640u * 480);
    EXPECT_EQ(colour.size(), 640u * 480 * 3);
    EXPECT_EQ(colour.getNumChannels(), 3);
    EXPECT_TRUE(std::all_of(depth.getData(), depth.getData() + depth.size(), [](auto grey) { return grey == 0; }));
    EXPECT_TRUE(std::all_of(colour.getData(), colour.getData() + colour.size(), [](auto value) { return value == 0; }));
}

TEST_F(DepthImage, UpdateTakesOnlyTheNewestFrameAndThenReportsNothingNew) {
    // Fifty frames, each nearer than the last, all delivered long before the first update.
    std::vector<std::vector<std::uint16_t>> frames;
    // Frame k lies at 3000 - 30 * k mm, from 3000 down to 1530 for k = 49. The frame before the
    // last, at 1560 mm, would give 177 and not 179, so even a lag of one frame shows.
    for (int k = 0; k < 50; ++k) frames.push_back(uniformFrame(std::uint16_t(3000 - 30 * k)));
    world.devices("A0001:frames=50").framesPerSecond(500).depthFrames(frames);

    ofxKinect kinect;
    ASSERT_TRUE(kinect.init(false, false, true));
    ASSERT_TRUE(kinect.open());
    // Fifty frames at 500 per second take a tenth of a second, so all have arrived well before
    // this ends.
    std::this_thread::sleep_for(1s);

    kinect.update();
    EXPECT_TRUE(kinect.isFrameNew());
    EXPECT_EQ(int(kinect.getDepthPixels()[0]), 179);  // the last frame, 1530 mm

    // Nothing has come in since, so the flag drops while the image stays.
    kinect.update();
    EXPECT_FALSE(kinect.isFrameNew());
    EXPECT_EQ(int(kinect.getDepthPixels()[0]), 179);
}

TEST_F(DepthImage, ColourFramesAreNewFramesToo) {
    world.devices("A0001").colour(10, 20, 30);
    ofxKinect kinect;
    ASSERT_TRUE(kinect.init(false, true, true));
    ASSERT_TRUE(kinect.open());
    ASSERT_TRUE(updateUntil(kinect, 5s, [&] { return kinect.isFrameNewVideo(); }));
    // Checked without another update(), which would clear the flag if no further frame had come.
    EXPECT_TRUE(kinect.isFrameNew());

    const ofPixels& colour = kinect.getPixels();
    ASSERT_EQ(colour.size(), 640u * 480 * 3);
    EXPECT_EQ(int(colour[0]), 10);
    EXPECT_EQ(int(colour[1]), 20);
    EXPECT_EQ(int(colour[2]), 30);
    // Three bytes per pixel in the order red, green, blue, so the last byte of the image is a blue
    // one.
    EXPECT_EQ(int(colour[colour.size() - 1]), 30);
}

// The first argument of init() selects infrared. The image then has one byte per pixel, a third of
// the colour image's size.
TEST_F(DepthImage, InfraredIsAOneChannelVideoImage) {
    world.devices("A0001").colour(10, 20, 30);
    ofxKinect kinect;
    ASSERT_TRUE(kinect.init(true, true, true));
    ASSERT_TRUE(kinect.open());
    ASSERT_TRUE(updateUntil(kinect, 5s, [&] { return kinect.isFrameNewVideo(); }));
    const ofPixels& infrared = kinect.getPixels();
    ASSERT_EQ(infrared.getNumChannels(), 1);
    ASSERT_EQ(infrared.size(), 640u * 480);
    EXPECT_EQ(int(infrared[640 * 480 - 1]), 20);  // the simulation's infrared is the colour scene's green
}

// Only the log is checked, not what is drawn: drawing before init(), or a colour view without
// video, must pass without a message.
TEST_F(DepthImage, DrawingLogsNothingAndTheColourViewNeedsVideo) {
    ofxKinect kinect;
    kinect.drawDepth(220, 10, 320, 240);  // before init: nothing to draw
    kinect.draw(620, 10, 320, 240);
    ASSERT_TRUE(kinect.init(false, false, true));
    kinect.drawDepth(220, 10, 320, 240);
    kinect.draw(620, 10, 320, 240);  // video was not asked for
    EXPECT_EQ(log.lines(), std::vector<LogLine>{});
}

}  // namespace
