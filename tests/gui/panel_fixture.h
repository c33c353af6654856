#pragma once
// A panel as the application builds one: at (10, 10), 200 wide, a header and three rows of 18.

#include <gtest/gtest.h>

#include "gui_test_support.h"
#include "ofxGui.h"

namespace gui_test {

// Window coordinates of the fixture's panel.
inline constexpr float panel_left = 10;
inline constexpr float panel_right = 210;
inline constexpr float header_y = 19;   // middle of the header row, y 10 to 28
inline constexpr float toggle_y = 37;   // y 28 to 46
inline constexpr float text_y = 55;     // y 46 to 64
inline constexpr float slider_y = 73;   // y 64 to 82
inline constexpr float middle_x = 110;
// The header, left to right: minimise button, title, LOAD, SAVE.
inline constexpr float minimise_x = 15;
inline constexpr float title_x = 70;
inline constexpr float load_x = 150;
inline constexpr float save_x = 190;

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel.setup("settings", "settings.json", 10, 10);
        toggle = panel.add(enabled);
        field = panel.add(host);
        slider = panel.add(level);
        panel.draw();
    }

    // Over the slider's 200 pixels the range 0..200 maps one value per pixel.
    static float slider_x_for(int value) { return panel_left + static_cast<float>(value); }

    ofParameter<bool> enabled{"enabled", false};
    ofParameter<std::string> host{"host", "localhost"};
    ofParameter<int> level{"level", 50, 0, 200};
    ofxPanel panel;
    ofxToggle* toggle = nullptr;
    ofxTextField* field = nullptr;
    ofxIntSlider* slider = nullptr;
};

}  // namespace gui_test
