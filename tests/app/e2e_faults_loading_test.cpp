// A settings file that goes bad between two loads of a long run: replaced by a folder, by a
// word that is not JSON, or by a document that breaks off. Each LOAD of it logs the reader's
// one line and assigns nothing, so the values of the load before stay (a broken document's
// members that came before the break included), and the run goes on sending.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_harness.h"
#include "support/file_text.h"

namespace {

using namespace app_harness;
using Counts = std::vector<std::int32_t>;

constexpr int kLoadX = 153;
constexpr int kApplicationHeaderY = 19;
constexpr int kZoneHeaderY = 409;

// One person in the left half, which every zone watches by default; the wall lies beyond every band.
std::vector<std::uint8_t> person_on_the_left() { return depth_frame(3500, {{100, 140, 60, 200, 1500}}); }

enum class BadFile { Folder, Word, BrokenOff };

const char* name_of(BadFile bad) {
    switch (bad) {
        case BadFile::Folder: return "a folder";
        case BadFile::Word: return "a word that is not JSON";
        case BadFile::BrokenOff: return "a document that breaks off";
    }
    return "";
}

// Waits until a presence message carries counts; messages of frames taken before an edit may
// still be on their way.
bool presence_becomes(UdpReceiver& receiver, const Counts& counts) {
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto datagram = receiver.receive(1s);
        if (datagram && presence_counts(*datagram) == counts) return true;
    }
    return false;
}

// The next few messages all carry counts.
bool presence_stays(UdpReceiver& receiver, const Counts& counts) {
    receiver.drain();
    for (int i = 0; i < 10; ++i) {
        const auto datagram = receiver.receive(5s);
        if (!datagram || presence_counts(*datagram) != counts) return false;
    }
    return true;
}

class FileGoneBad : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem(); }

    void start() {
        SimulatedKinect kinect;
        kinect.depth_scene = repeated_scene(person_on_the_left());
        run_.emplace(installation_, x_server_, kinect);
        ASSERT_TRUE(run_->window()) << "no window:\n" << log();
        // The first frames still count every zone panel as drawn; input waits until they are past.
        std::this_thread::sleep_for(1s);
    }

    AppRun& run() { return *run_; }
    std::string log() { return run_->process().standard_error(); }

    // For each kind of bad file in turn: the file becomes one, LOAD at (kLoadX, load_y) logs
    // one reader's line for it, and the messages at receiver keep carrying counts.
    void load_each_bad_file(const std::string& file, int load_y, const std::string& broken_off_text,
                            UdpReceiver& receiver, const Counts& counts) {
        const auto path = installation_.data_folder() / file;
        const std::string line_start = "[ error ] ofLoadJson: Error loading json from data/" + file + ": ";
        for (const BadFile bad : {BadFile::Folder, BadFile::Word, BadFile::BrokenOff}) {
            SCOPED_TRACE(std::string("the file replaced by ") + name_of(bad));
            std::filesystem::remove_all(path);
            switch (bad) {
                case BadFile::Folder: std::filesystem::create_directory(path); break;
                case BadFile::Word: test_support::write_file(path, "calibration"); break;
                case BadFile::BrokenOff: test_support::write_file(path, broken_off_text); break;
            }
            const std::size_t lines_before = run_->error_lines().size();
            ASSERT_TRUE(run_->click(kLoadX, load_y));
            ASSERT_TRUE(wait_until([&] { return run_->error_lines().size() > lines_before; })) << "LOAD logged nothing\n"
                                                                                               << log();
            EXPECT_TRUE(presence_stays(receiver, counts)) << log();
            const auto lines = run_->error_lines();
            ASSERT_EQ(lines.size(), lines_before + 1) << log();
            EXPECT_TRUE(lines.back().starts_with(line_start)) << lines.back();
        }
        EXPECT_FALSE(run_->process().wait_for_exit(0ms)) << "the run ended\n" << log();
    }

    PrivateXServer x_server_;
    Installation installation_;
    UdpReceiver first_, second_;
    std::optional<AppRun> run_;
};

TEST_F(FileGoneBad, TheApplicationSettingsFileKeepsTheValuesOfTheLoadBefore) {
    installation_.write_data_file("velmora_settings.json", application_settings({{"osc_port", std::to_string(first_.port())},
                                                                                 {"zone_ammount", "2"}}));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(presence_becomes(first_, {1, 1})) << log();

    installation_.write_data_file("velmora_settings.json", application_settings({{"osc_port", std::to_string(second_.port())},
                                                                                 {"zone_ammount", "3"}}));
    ASSERT_TRUE(run().click(kLoadX, kApplicationHeaderY));
    ASSERT_TRUE(presence_becomes(second_, {1, 1, 1})) << "the good load did not take\n" << log();

    const std::string broken_off =
        R"({"velmora": {"osc_port": ")" + std::to_string(first_.port()) + R"(", "zone_ammount": "5", "selected_zone": "1)";
    ASSERT_NO_FATAL_FAILURE(load_each_bad_file("velmora_settings.json", kApplicationHeaderY, broken_off, second_, {1, 1, 1}));
    first_.drain();
    EXPECT_FALSE(first_.receive(1500ms)) << "a port from a bad file was used";
}

TEST_F(FileGoneBad, AZoneSettingsFileKeepsTheValuesOfTheLoadBefore) {
    installation_.write_data_file("velmora_settings.json", application_settings({{"osc_port", std::to_string(first_.port())},
                                                                                 {"selected_zone", "1"},
                                                                                 {"zone_ammount", "1"}}));
    installation_.write_data_file("change_me/0_1.json", zone_settings("0_1", {{"offset_x", "0"}}));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(presence_becomes(first_, {1})) << log();

    // The right half, where nobody stands.
    installation_.write_data_file("change_me/0_1.json", zone_settings("0_1", {{"offset_x", "320"}}));
    ASSERT_TRUE(run().click(kLoadX, kZoneHeaderY));
    ASSERT_TRUE(presence_becomes(first_, {0})) << "the good load did not take\n" << log();

    const std::string broken_off = R"({"0_1": {"offset_x": "0", "crop_width": "320)";
    ASSERT_NO_FATAL_FAILURE(load_each_bad_file("change_me/0_1.json", kZoneHeaderY, broken_off, first_, {0}));
}

}  // namespace
