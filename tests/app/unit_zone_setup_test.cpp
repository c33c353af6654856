// Setting a zone up: its name, its settings file, its panel and what a repeated setup puts back.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ofFileUtils.h"
#include "opencv/synthetic_frame.h"
#include "support/file_text.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "zone.h"

namespace {

using test_support::LogCapture;
using test_support::LogLine;

// The seven zone parameters in the panel's row order.
struct ZoneValues {
    bool enable;
    int offset_x, offset_y, crop_width, crop_height, far_threshold, near_threshold;
    // Comparing all seven at once lets one EXPECT_EQ check a zone's whole state, so a setup that
    // touches an unexpected parameter fails too.
    bool operator==(const ZoneValues&) const = default;
};

void PrintTo(const ZoneValues& values, std::ostream* out) {
    *out << "{" << values.enable << ", " << values.offset_x << ", " << values.offset_y << ", " << values.crop_width
         << ", " << values.crop_height << ", " << values.far_threshold << ", " << values.near_threshold << "}";
}

// The braces fill ZoneValues by position, and six of the seven are ints, so swapping two here
// would compile and quietly compare the wrong parameters.
ZoneValues values_of(const Zone& zone) {
    return {zone.enable, zone.offset_x, zone.offset_y, zone.crop_width, zone.crop_height, zone.far_threshold,
            zone.near_threshold};
}

// By position: enabled, offset 0,0, a region 320 wide and 480 high, far threshold 70, near
// threshold 230. Tests copy it and change only the values that the settings file sets.
constexpr ZoneValues kDefaults{true, 0, 0, 320, 480, 70, 230};

// Every test has a data folder of its own and works in the folder above it, so the missing-file
// line shows a relative settings path as "data/<path>".
class ZoneSetup : public testing::Test {
protected:
    // The working folder is saved in the initialiser list and changed only in the body, so the
    // saved path is still the one from before the test.
    ZoneSetup() : previous_working_folder_(std::filesystem::current_path()) {
        ofSetDataPathRoot(data.string());
        std::filesystem::current_path(temp.path());
    }
    // This body runs before the members are destroyed, so the process has left the temporary
    // folder by the time temp goes away.
    ~ZoneSetup() override { std::filesystem::current_path(previous_working_folder_); }

    void write_zone_file(const std::string& path, const std::string& text) const {
        test_support::write_file(data / path, text);
    }

    static LogLine missing_file_line(const std::string& shown_path) {
        return test_support::error_line("ofLoadJson", "Error loading json from " + shown_path + ": file doesn't exist");
    }

    // What a repeated setup logs when its file exists: four equal lines, one per reallocated
    // image. A first setup logs none of them.
    static std::vector<LogLine> reallocation_lines() {
        return std::vector<LogLine>(4, {OF_LOG_VERBOSE, "ofxCvImage", "allocate(): reallocating"});
    }

    // A value other than its default for each of the seven parameters, never saved.
    static void edit_every_value(Zone& zone) {
        zone.enable = false;
        zone.offset_x = 11;
        zone.offset_y = 12;
        zone.crop_width = 13;
        zone.crop_height = 14;
        zone.far_threshold = 15;
        zone.near_threshold = 16;
    }

    test_support::TempFolder temp;
    // Built from temp, so temp must stay declared above it: members are initialised in declaration
    // order.
    const std::filesystem::path data = temp.path() / "data";
    LogCapture log;
    Zone zone;

private:
    std::filesystem::path previous_working_folder_;
};

TEST_F(ZoneSetup, BeforeItsFirstSetupAZoneHoldsTheDefaultsAndCountsNothing) {
    EXPECT_FALSE(zone.has_been_set_up());
    EXPECT_EQ(zone.panel.getNumControls(), 0u);
    EXPECT_EQ(values_of(zone), kDefaults);
    EXPECT_EQ(zone.blob_count, 0);

    zone.setup("change_me", 0, 1);
    EXPECT_TRUE(zone.has_been_set_up());
}

struct NamingCase {
    std::string calib_name;
    int kinect_id;
    int zone_number;
    std::string zone_name;
    std::string settings_path;
    std::string shown_path;  // as the missing-file line gives it
};

void PrintTo(const NamingCase& row, std::ostream* out) { *out << row.settings_path; }

class ZoneNaming : public ZoneSetup, public testing::WithParamInterface<NamingCase> {};

// The zone name is kinect_id and zone_number joined by an underscore, unpadded and with a minus
// sign kept: 3 and 12 give 3_12, and the file is change_me/3_12.json.
const NamingCase kNamingCases[] = {
    {"change_me", 0, 1, "0_1", "change_me/0_1.json", "data/change_me/0_1.json"},
    {"change_me", 3, 12, "3_12", "change_me/3_12.json", "data/change_me/3_12.json"},
    {"change_me", -1, 1, "-1_1", "change_me/-1_1.json", "data/change_me/-1_1.json"},
    {"hall/left", 2, 5, "2_5", "hall/left/2_5.json", "data/hall/left/2_5.json"},
    // An empty calibration name puts the file at the root of the file system.
    {"", 0, 1, "0_1", "/0_1.json", "/0_1.json"},
};

TEST_P(ZoneNaming, NamesTheZoneItsPanelAndItsFile) {
    const NamingCase& row = GetParam();
    zone.setup(row.calib_name, row.kinect_id, row.zone_number);

    EXPECT_EQ(zone.zone_name, row.zone_name);
    EXPECT_EQ(zone.settings_path, row.settings_path);
    EXPECT_EQ(zone.panel.getName(), row.zone_name);
    EXPECT_EQ(zone.panel.getFilename(), row.settings_path);
    EXPECT_EQ(zone.kinect_id, row.kinect_id);
    EXPECT_EQ(zone.zone_number, row.zone_number);
    EXPECT_EQ(log.lines(), std::vector<LogLine>{missing_file_line(row.shown_path)});
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoneNaming, testing::ValuesIn(kNamingCases));

TEST_F(ZoneSetup, PanelAtItsPlaceWithTheSevenRowsInOrderAndTheirRanges) {
    struct Row {
        std::string name;
        int min, max, value;
    };
    const std::vector<Row> sliders = {
        {"offset_x", 0, 640, 0},        {"offset_y", 0, 480, 0},       {"crop_width", 0, 640, 320},
        {"crop_height", 0, 480, 480},   {"far_threshold", 0, 255, 70}, {"near_threshold", 0, 255, 230},
    };

    zone.setup("change_me", 0, 1);

    EXPECT_EQ(zone.panel.getX(), 10);
    EXPECT_EQ(zone.panel.getY(), 400);
    ASSERT_EQ(zone.panel.getNumControls(), 7u);
    // Casting the address gives null for a control of another type, where casting the reference
    // would throw, so the assertion can stop the test before the pointer is used.
    auto* toggle = dynamic_cast<ofxToggle*>(&zone.panel.getControl(0));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getName(), "enable");
    EXPECT_TRUE(toggle->getParameter().get());
    for (std::size_t row = 0; row < sliders.size(); ++row) {
        // Control 0 is the toggle, so slider 0, offset_x, is control 1 and slider 5,
        // near_threshold, is control 6.
        auto* slider = dynamic_cast<ofxIntSlider*>(&zone.panel.getControl(row + 1));
        ASSERT_NE(slider, nullptr) << "row " << row + 1;
        EXPECT_EQ(slider->getName(), sliders[row].name);
        EXPECT_EQ(slider->getMin(), sliders[row].min) << sliders[row].name;
        EXPECT_EQ(slider->getMax(), sliders[row].max) << sliders[row].name;
        EXPECT_EQ(slider->getParameter().get(), sliders[row].value) << sliders[row].name;
    }
    // The rows are bound to the zone's own parameters, so what the panel edits the zone reads.
    ASSERT_EQ(zone.panel.getParameter().size(), 7u);
    EXPECT_TRUE(zone.panel.getParameter()[0].isReferenceTo(zone.enable));
    EXPECT_TRUE(zone.panel.getParameter()[6].isReferenceTo(zone.near_threshold));
}

TEST_F(ZoneSetup, AKeyMissingFromTheFileTakesItsDefaultWhateverItHeldBefore) {
    zone.setup("change_me", 0, 1);
    edit_every_value(zone);
    // Values sit under the zone name and are written as strings. Only near_threshold is given: it
    // goes from 16 to 200, while offset_x, for one, goes from 11 back to 0.
    write_zone_file("change_me/0_1.json", R"({"0_1": {"near_threshold": "200"}})");
    log.forget();

    zone.setup("change_me", 0, 1);

    ZoneValues expected = kDefaults;
    expected.near_threshold = 200;
    EXPECT_EQ(values_of(zone), expected);
    EXPECT_EQ(log.lines(), reallocation_lines());
}

// The sliders for these two run from 0 to 640, so 1000 and -20 lie outside on either side; both
// must come through unchanged.
TEST_F(ZoneSetup, ALoadedValueIsNotClampedToItsSlider) {
    write_zone_file("change_me/0_1.json", R"({"0_1": {"crop_width": "1000", "offset_x": "-20"}})");
    zone.setup("change_me", 0, 1);
    EXPECT_EQ(zone.crop_width.get(), 1000);
    EXPECT_EQ(zone.offset_x.get(), -20);
}

TEST_F(ZoneSetup, ASecondSetupStartsThePanelAfreshAndKeepsTheCount) {
    write_zone_file("change_me/0_1.json", R"({"0_1": {"offset_x": "40"}})");
    zone.setup("change_me", 0, 1);
    // With offset_x 40 the region covers columns 40 to 359, so both squares lie inside. Each
    // encloses 4 × 3 = 12, above the lower area bound of 10, and level 150 is within the band,
    // which makes two blobs.
    zone.update(make_frame(0, {{100, 100, 5, 4, 150}, {200, 200, 5, 4, 150}}));
    ASSERT_EQ(zone.blob_count, 2);
    edit_every_value(zone);
    zone.panel.setPosition(300, 50);
    log.forget();

    zone.setup("change_me", 0, 1);

    EXPECT_EQ(zone.panel.getNumControls(), 7u);
    EXPECT_EQ(zone.panel.getParameter().size(), 7u);
    EXPECT_EQ(zone.panel.getX(), 10);
    EXPECT_EQ(zone.panel.getY(), 400);
    ZoneValues expected = kDefaults;
    expected.offset_x = 40;
    EXPECT_EQ(values_of(zone), expected);
    // Setup leaves the result of the last update standing, although it has reallocated the images.
    EXPECT_EQ(zone.blob_count, 2);
    EXPECT_EQ(zone.contour_finder.nBlobs, 2);
    EXPECT_EQ(log.lines(), reallocation_lines());
}

TEST_F(ZoneSetup, RepeatedSetupsLeaveNoListenerBehind) {
    // Covers the seven parameters and the global mouse press event, where a panel that is rebuilt
    // without detaching would pile up listeners.
    auto listener_counts = [this] {
        return std::vector<std::size_t>{zone.enable.getNumListeners(),        zone.offset_x.getNumListeners(),
                                        zone.offset_y.getNumListeners(),      zone.crop_width.getNumListeners(),
                                        zone.crop_height.getNumListeners(),   zone.far_threshold.getNumListeners(),
                                        zone.near_threshold.getNumListeners(), ofEvents().mousePressed.size()};
    };
    zone.setup("change_me", 0, 1);
    // The baseline is taken after one setup because that one may attach listeners itself. One
    // listener left behind per repeat would then show as 5 more.
    const std::vector<std::size_t> after_first = listener_counts();

    for (int repeat = 0; repeat < 5; ++repeat) zone.setup("change_me", 0, 1);

    EXPECT_EQ(listener_counts(), after_first);
}

}  // namespace
