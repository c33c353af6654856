// The settings files as the operator meets them through the panels' header controls on the
// running application: what SAVE writes byte for byte, what LOAD of a whole application file
// sets off and in which order, and that edits without SAVE leave every file as it was.

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_harness.h"

namespace {

using namespace app_harness;
using Settings = std::vector<std::pair<std::string, std::string>>;

// Header controls: LOAD and SAVE at the right end of each panel's header row.
constexpr int kLoadX = 153;
constexpr int kSaveX = 191;
constexpr int kApplicationHeaderY = 19;
constexpr int kZoneHeaderY = 409;
// Rows of the application panel, and zone 1's enable toggle box in its panel at (10, 400).
constexpr int kFieldX = 150;
constexpr int kOscPortRowY = 91;
constexpr int kCalibNameRowY = 109;
constexpr int kZoneAmmountRowY = 145;
constexpr int kEnableBoxX = 20;
constexpr int kEnableBoxY = 427;
constexpr window_harness::FramePixel kToggleOn{40, 170, 220};
constexpr window_harness::FramePixel kToggleOff{45, 45, 45};

// The application panel saved with every parameter at its default.
const std::string kDefaultApplicationFile = R"({
    "velmora": {
        "RGB_enabled": "0",
        "calib_name": "change_me",
        "draw_enabled": "1",
        "kinect_id": "0",
        "osc_host": "127.0.0.1",
        "osc_port": "54321",
        "selected_zone": "0",
        "zone_ammount": "16"
    }
})";

// Zone 1's panel of calibration change_me, Kinect 0, saved with every parameter at its default.
const std::string kDefaultZoneOneFile = R"({
    "0_1": {
        "crop_height": "480",
        "crop_width": "320",
        "enable": "1",
        "far_threshold": "70",
        "near_threshold": "230",
        "offset_x": "0",
        "offset_y": "0"
    }
})";

std::string missing_file_line(const std::string& path) {
    return "[ error ] ofLoadJson: Error loading json from " + path + ": file doesn't exist";
}

std::vector<std::string> lines_after(const std::vector<std::string>& lines, std::size_t first) {
    return first < lines.size() ? std::vector<std::string>(lines.begin() + std::ptrdiff_t(first), lines.end())
                                : std::vector<std::string>{};
}

class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem(); }

    // Starts the application, with this application settings file when one is given, and waits
    // until it takes input.
    void start(const std::optional<Settings>& settings = std::nullopt) {
        if (settings) installation_.write_data_file("velmora_settings.json", application_settings(*settings));
        // Without a port of the test's own the messages would go to the default 54321, which the
        // kernel may hand to another test's receiver: then the device opens but sends no frame.
        SimulatedKinect kinect;
        const bool own_port = settings && std::any_of(settings->begin(), settings->end(),
                                                      [](const auto& member) { return member.first == "osc_port"; });
        if (!own_port) kinect.devices = "A00000001:frames=0";
        run_.emplace(installation_, x_server_, kinect);
        ASSERT_TRUE(run_->window()) << "no window:\n" << run_->process().standard_error();
        ASSERT_TRUE(run_->wait_for_output_line("[notice ] zero plane dist: 120mm")) << run_->process().standard_output();
        // The first frames still count every zone panel as drawn; input waits until they are past.
        std::this_thread::sleep_for(1s);
    }

    AppRun& run() { return *run_; }
    std::string log() { return run_->process().standard_error(); }

    // Waits until the file holds text, which a save writes whole.
    bool wait_for_file_text(const std::string& relative_path, const std::string& text) {
        return wait_until([&] { return installation_.read_data_file(relative_path) == text; });
    }

    PrivateXServer x_server_;
    Installation installation_;
    std::optional<AppRun> run_;
};

TEST_F(SettingsFiles, SaveOfTheApplicationPanelWithTheDefaultsWritesTheWholeFileAndAgainTheSame) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::size_t start_errors = run().error_lines().size();

    ASSERT_TRUE(run().click(kSaveX, kApplicationHeaderY));

    EXPECT_TRUE(wait_for_file_text("velmora_settings.json", kDefaultApplicationFile));
    EXPECT_EQ(installation_.read_data_file("velmora_settings.json"), kDefaultApplicationFile);
    // A save names the file as the panel keeps it, unresolved, unlike the load at start.
    EXPECT_EQ(lines_after(run().error_lines(), start_errors),
              std::vector<std::string>{missing_file_line("velmora_settings.json")});

    const auto path = installation_.data_folder() / "velmora_settings.json";
    const auto first_write = std::filesystem::last_write_time(path);
    ASSERT_TRUE(run().click(kSaveX, kApplicationHeaderY));
    ASSERT_TRUE(wait_until([&] { return std::filesystem::last_write_time(path) != first_write; }))
        << "the second save wrote nothing";
    EXPECT_EQ(installation_.read_data_file("velmora_settings.json"), kDefaultApplicationFile);
    EXPECT_EQ(run().error_lines().size(), start_errors + 1) << log();
}

TEST_F(SettingsFiles, SaveOfZoneOnesPanelMakesItsCalibrationFolderAndWritesTheWholeFile) {
    ASSERT_NO_FATAL_FAILURE(start(Settings{{"selected_zone", "1"}}));
    const std::size_t start_errors = run().error_lines().size();

    ASSERT_TRUE(run().click(kSaveX, kZoneHeaderY));

    EXPECT_TRUE(wait_for_file_text("change_me/0_1.json", kDefaultZoneOneFile));
    EXPECT_EQ(installation_.read_data_file("change_me/0_1.json"), kDefaultZoneOneFile);
    EXPECT_EQ(lines_after(run().error_lines(), start_errors),
              std::vector<std::string>{missing_file_line("change_me/0_1.json")});
    EXPECT_EQ(installation_.tree(),
              (std::vector<std::string>{"bin", "bin/app", "bin/app/kinect_zones", "data", "data/change_me",
                                        "data/change_me/0_1.json", "data/velmora_settings.json"}));
}

TEST_F(SettingsFiles, LoadOfAWholeApplicationFileSetsTheSenderUpTwiceThenTheZonesThrice) {
    UdpReceiver receiver;
    ASSERT_NO_FATAL_FAILURE(start(Settings{{"osc_port", std::to_string(receiver.port())}}));
    ASSERT_TRUE(receiver.receive(15s)) << log();
    const std::size_t start_errors = run().error_lines().size();
    // Every value differs from what the run holds; written after the start, so only LOAD reads it.
    installation_.write_data_file("velmora_settings.json",
                                  application_settings({{"RGB_enabled", "1"},
                                                        {"calib_name", "loaded"},
                                                        {"draw_enabled", "0"},
                                                        {"kinect_id", "3"},
                                                        {"osc_host", ""},
                                                        {"osc_port", "54322"},
                                                        {"selected_zone", "2"},
                                                        {"zone_ammount", "2"}}));

    ASSERT_TRUE(run().click(kLoadX, kApplicationHeaderY));

    // osc_host, then osc_port: both set-ups meet the empty host. Then calib_name with the
    // earlier kinect_id 0 and zone_ammount 16, kinect_id with 16 zones, and zone_ammount.
    std::vector<std::string> expected(2, "[ error ] ofxOscSender: couldn't create sender to empty host");
    for (int zone = 1; zone <= 16; ++zone)
        expected.push_back(missing_file_line("data/loaded/0_" + std::to_string(zone) + ".json"));
    for (int zone = 1; zone <= 16; ++zone)
        expected.push_back(missing_file_line("data/loaded/3_" + std::to_string(zone) + ".json"));
    expected.push_back(missing_file_line("data/loaded/3_1.json"));
    expected.push_back(missing_file_line("data/loaded/3_2.json"));
    ASSERT_TRUE(run().wait_for_error_line_count(expected.back(), 2)) << log();
    EXPECT_EQ(lines_after(run().error_lines(), start_errors), expected);

    // The messages keep the destination of the start and now carry two zones.
    receiver.drain();
    const auto datagram = receiver.receive(15s);
    ASSERT_TRUE(datagram);
    EXPECT_EQ(*datagram, presence_datagram({0, 0}));
}

TEST_F(SettingsFiles, EditsWithoutSaveLeaveEveryFileAsItWas) {
    UdpReceiver first, second;
    installation_.write_data_file("change_me/0_1.json", zone_settings("0_1", {{"enable", "1"}, {"offset_x", "12"}}));
    ASSERT_NO_FATAL_FAILURE(start(Settings{{"osc_port", std::to_string(first.port())}, {"selected_zone", "1"}}));
    const auto tree = installation_.tree();
    const std::string application_file = installation_.read_data_file("velmora_settings.json");
    const std::string zone_file = installation_.read_data_file("change_me/0_1.json");

    // Each edit is seen to take effect before the next.
    ASSERT_TRUE(run().wait_for_pixel(kEnableBoxX, kEnableBoxY, kToggleOn));
    ASSERT_TRUE(run().click(kEnableBoxX, kEnableBoxY));
    ASSERT_TRUE(run().wait_for_pixel(kEnableBoxX, kEnableBoxY, kToggleOff));

    ASSERT_TRUE(commit_field_text(run(), kFieldX, kOscPortRowY, std::to_string(second.port())));
    ASSERT_TRUE(second.receive(15s)) << log();

    ASSERT_TRUE(commit_field_text(run(), kFieldX, kCalibNameRowY, "edited"));
    ASSERT_TRUE(run().wait_for_error_line(missing_file_line("data/edited/0_16.json"))) << log();

    ASSERT_TRUE(run().click(110, kZoneAmmountRowY));
    ASSERT_TRUE(run().wait_for_error_line_count(missing_file_line("data/edited/0_8.json"), 3)) << log();

    run().process().send_signal(SIGTERM);
    const auto status = run().process().wait_for_exit(15s);
    ASSERT_TRUE(status && status->exited && status->code == 0);
    EXPECT_EQ(installation_.tree(), tree);
    EXPECT_EQ(installation_.read_data_file("velmora_settings.json"), application_file);
    EXPECT_EQ(installation_.read_data_file("change_me/0_1.json"), zone_file);
}

}  // namespace
