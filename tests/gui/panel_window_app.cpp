// A small application with one settings panel, run in a real window by the panel window test.
// It prints every assignment of its three parameters, one line each, and on the key 's' saves
// the next frame as a binary PPM and prints "frame saved" and the number of frames saved.
//
//   gui_panel_window_app <file.ppm>

#include <cstdio>
#include <memory>
#include <string>

#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofGraphics.h"
#include "ofxGui.h"
#include "support/probe_output.h"

namespace {

using test_support::report;
using test_support::save_window_frame;

class PanelApp : public ofBaseApp {
public:
    explicit PanelApp(std::string frame_path) : frame_path_(std::move(frame_path)) {}

    void setup() override {
        ofSetWindowTitle("gui panel window test");
        panel_.setup("panel", "panel_settings.json", 10, 10);
        panel_.add(flag_.set("flag", false));
        panel_.add(name_.set("name", "abc"));
        panel_.add(amount_.set("amount", 50, 0, 200));
        flag_.addListener(this, &PanelApp::flag_changed);
        name_.addListener(this, &PanelApp::name_changed);
        amount_.addListener(this, &PanelApp::amount_changed);
    }
    void update() override { ofBackground(100, 100, 100, 255); }
    void draw() override {
        // The panel draws in its own colours and fill and leaves these as it found them.
        ofSetColor(255, 0, 0);
        ofNoFill();
        panel_.draw();
        ofDrawRectangle(300, 10, 10, 10);
        if (ofGetFrameNum() == 2) report("ready");
        if (save_requested_) {
            save_requested_ = false;
            save_frame();
        }
    }
    using ofBaseApp::keyPressed;
    void keyPressed(int key) override {
        if (key == 's') save_requested_ = true;
    }

private:
    void flag_changed(bool& value) { report("flag=" + std::to_string(value)); }
    void name_changed(std::string& value) { report("name=" + value); }
    void amount_changed(int& value) { report("amount=" + std::to_string(value)); }

    void save_frame() {
        save_window_frame(frame_path_);
        report("frame saved " + std::to_string(++frames_saved_));
    }

    std::string frame_path_;
    bool save_requested_ = false;
    int frames_saved_ = 0;
    ofParameter<bool> flag_;
    ofParameter<std::string> name_;
    ofParameter<int> amount_;
    ofxPanel panel_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gui_panel_window_app <file.ppm>\n");
        return 2;
    }
    ofSetupOpenGL(1024, 768, OF_WINDOW);
    ofRunApp(std::make_unique<PanelApp>(argv[1]).release());
    return 0;
}
