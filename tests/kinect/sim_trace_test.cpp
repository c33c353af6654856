// The simulated Kinect's trace file, which the end-to-end tests read to see what the application
// did with the device: one line per open, stream start, delivered frame, stream stop and close.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ofxKinect.h"
#include "sim_world.h"
#include "support/file_text.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

// KZ_SIM_TRACE names a file of the test's own while the object lives.
class TraceFile {
public:
    TraceFile() { setenv("KZ_SIM_TRACE", path().c_str(), 1); }
    ~TraceFile() { unsetenv("KZ_SIM_TRACE"); }
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    std::string path() const { return (folder_.path() / "trace.txt").string(); }

    std::vector<std::string> lines() const {
        std::istringstream text(test_support::read_file(path()));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }

private:
    test_support::TempFolder folder_;
};

class SimTrace : public OverSimulatedKinect<> {
protected:
    test_support::LogCapture log;
    SimWorld world;
    TraceFile trace;
};

TEST_F(SimTrace, TellsOpenStartFramesStopAndCloseInOrder) {
    world.devices("A0001").depthFrames({uniformFrame(1200)});
    ofxKinect kinect;
    ASSERT_TRUE(kinect.init(false, false, true));
    ASSERT_TRUE(kinect.open());
    ASSERT_TRUE(updateUntil(kinect, 10s, [&] { return kinect.isFrameNew(); }));
    kinect.close();

    std::vector<std::string> lines = trace.lines();
    ASSERT_GE(std::count(lines.begin(), lines.end(), "depth frame A0001"), 1);
    // How many frames came depends on timing; a run of them stands for one.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"open A0001", "start depth A0001", "depth frame A0001",
                                               "stop depth A0001", "close A0001"}));
}

}  // namespace
