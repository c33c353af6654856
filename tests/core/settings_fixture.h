#pragma once
// Groups built as the application's panels build theirs, the files their saves write with every
// value at its default, and a fixture that gives each test its own data folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ofFileUtils.h"
#include "ofParameter.h"
#include "ofSettingsFile.h"
#include "test_support.h"

namespace core_test {

struct ApplicationPanel {
    ofParameter<bool> draw_enabled, RGB_enabled;
    ofParameter<std::string> osc_host, osc_port, calib_name;
    ofParameter<int> kinect_id, zone_ammount, selected_zone;
    ofParameterGroup group;

    ApplicationPanel() {
        group.setName("velmora");
        group.add(draw_enabled.set("draw_enabled", true));
        group.add(RGB_enabled.set("RGB_enabled", false));
        group.add(osc_host.set("osc_host", "localhost"));
        group.add(osc_port.set("osc_port", "54321"));
        group.add(calib_name.set("calib_name", "change_me"));
        group.add(kinect_id.set("kinect_id", 0, 0, 9));
        group.add(zone_ammount.set("zone_ammount", 16, 1, 16));
        group.add(selected_zone.set("selected_zone", 0, 0, 16));
    }
};

struct ZonePanel {
    ofParameter<bool> enable;
    ofParameter<int> offset_x, offset_y, crop_width, crop_height, far_threshold, near_threshold;
    ofParameterGroup group;

    explicit ZonePanel(const std::string& zone_name = "0_1") {
        group.setName(zone_name);
        group.add(enable.set("enable", true));
        group.add(offset_x.set("offset_x", 0, 0, 640));
        group.add(offset_y.set("offset_y", 0, 0, 480));
        group.add(crop_width.set("crop_width", 320, 0, 640));
        group.add(crop_height.set("crop_height", 480, 0, 480));
        group.add(far_threshold.set("far_threshold", 70, 0, 255));
        group.add(near_threshold.set("near_threshold", 230, 0, 255));
    }
};

inline const std::string application_defaults_file =
    "{\n"
    "    \"velmora\": {\n"
    "        \"RGB_enabled\": \"0\",\n"
    "        \"calib_name\": \"change_me\",\n"
    "        \"draw_enabled\": \"1\",\n"
    "        \"kinect_id\": \"0\",\n"
    "        \"osc_host\": \"localhost\",\n"
    "        \"osc_port\": \"54321\",\n"
    "        \"selected_zone\": \"0\",\n"
    "        \"zone_ammount\": \"16\"\n"
    "    }\n"
    "}";

inline const std::string zone_defaults_file =
    "{\n"
    "    \"0_1\": {\n"
    "        \"crop_height\": \"480\",\n"
    "        \"crop_width\": \"320\",\n"
    "        \"enable\": \"1\",\n"
    "        \"far_threshold\": \"70\",\n"
    "        \"near_threshold\": \"230\",\n"
    "        \"offset_x\": \"0\",\n"
    "        \"offset_y\": \"0\"\n"
    "    }\n"
    "}";

// Each test gets a data folder of its own, not yet created, and works in the folder above it,
// so a load shows a relative name as "data/<name>".
class SettingsFileTest : public testing::Test {
protected:
    SettingsFileTest() { ofSetDataPathRoot(data.string()); }

    std::filesystem::path in_data(const std::string& name) const { return data / name; }

    TempFolder temp;
    const std::filesystem::path data = temp.path() / "data";
    WorkingFolder working{temp.path()};
    LogCapture log;
};

}  // namespace core_test
