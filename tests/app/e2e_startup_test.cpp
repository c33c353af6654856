// The first start of the real application: what the console says, stream by stream and in
// order, with and without a Kinect, and that a start writes nothing into the data folder.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "app_harness.h"

namespace {

using namespace app_harness;

// A device that opens but delivers nothing: without a settings file the messages would go to the
// default port 54321, which lies in the range the kernel hands out to other tests' receivers.
SimulatedKinect silent_device() {
    SimulatedKinect kinect;
    kinect.devices = "A00000001:frames=0";
    return kinect;
}

class FirstStart : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem(); }

    // Runs until the window shows, then ends the run with SIGTERM.
    void run_once(const SimulatedKinect& kinect, const std::string& last_output_line) {
        AppRun run(installation_, x_server_, kinect);
        ASSERT_TRUE(run.window()) << "no window:\n" << run.process().standard_output() << run.process().standard_error();
        ASSERT_TRUE(run.wait_for_output_line(last_output_line)) << run.process().standard_output();
        run.process().send_signal(SIGTERM);
        const auto status = run.process().wait_for_exit(15s);
        ASSERT_TRUE(status && status->exited && status->code == 0);
        output_ = run.output_lines();
        errors_ = run.error_lines();
    }

    PrivateXServer x_server_;
    Installation installation_;
    std::vector<std::string> output_, errors_;
};

TEST_F(FirstStart, WithADeviceItReportsTheMissingFilesThenTheSensorGeometry) {
    run_once(silent_device(), "[notice ] zero plane dist: 120mm");

    std::vector<std::string> expected_errors{
        "[ error ] ofLoadJson: Error loading json from data/velmora_settings.json: file doesn't exist"};
    for (const auto& line : missing_zone_file_lines()) expected_errors.push_back(line);
    EXPECT_EQ(errors_, expected_errors);

    // The first set-up of a zone allocates its four images once: nothing to reallocate yet.
    const std::vector<std::string> geometry{
        "[notice ] sensor-emitter dist: 7.5cm",
        "[notice ] sensor-camera dist:  2.4cm",
        "[notice ] zero plane pixel size: 0.1042mm",
        "[notice ] zero plane dist: 120mm",
    };
    ASSERT_GE(output_.size(), geometry.size());
    EXPECT_EQ(std::vector<std::string>(output_.begin(), output_.begin() + 4), geometry);
}

TEST_F(FirstStart, WithoutADeviceItWarnsThatNoneIsFoundAndWritesNoGeometry) {
    SimulatedKinect no_device;
    no_device.devices = "";
    run_once(no_device, "[warning] ofxKinect: no available devices found");

    EXPECT_EQ(window_harness::index_of(output_, "[warning] ofxKinect: no available devices found"), 0u);
    for (const auto& line : output_) EXPECT_EQ(line.find("dist:"), std::string::npos) << line;
    EXPECT_EQ(errors_.size(), 17u);
}

TEST_F(FirstStart, CreatesNoFileAndNoFolder) {
    run_once(silent_device(), "[notice ] zero plane dist: 120mm");
    EXPECT_EQ(installation_.tree(), (std::vector<std::string>{"bin", "bin/app", "bin/app/kinect_zones", "data"}));
}

}  // namespace
