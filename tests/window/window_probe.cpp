// A small application run under a real window by the window tests. It reports on standard
// output what the runner did to it, one line per fact, so the tests can check the order.
//
//   window_probe run <title> [<signal moment>]
//                                     reports its lifecycle and the input it receives; with
//                                     "signal-in-setup" or "signal-in-exit" it raises SIGTERM
//                                     or SIGINT at that moment
//   window_probe frame <file.ppm>     draws a known scene and saves the frame as a binary PPM

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofGraphics.h"
#include "ofTexture.h"
#include "support/probe_output.h"

namespace {

bool exit_ran = false;

using test_support::report;
using test_support::save_window_frame;

// Reports the lifecycle: setup, the first frames, exit, destruction, and any frame after exit.
class LifecycleApp : public ofBaseApp {
public:
    enum class SignalMoment { None, InSetup, InExit };

    LifecycleApp(std::string title, SignalMoment signal_moment) : title_(std::move(title)), signal_moment_(signal_moment) {}
    ~LifecycleApp() override { report("destroyed"); }

    void setup() override {
        ofSetWindowTitle(title_);
        report("setup");
        if (signal_moment_ == SignalMoment::InSetup) std::raise(SIGTERM);
    }
    void update() override {
        if (exit_ran) report("update after exit");
        check_frame_count("update");
        // Three shown frames mean the loop runs.
        if (ofGetFrameNum() == 3 && !reported_running_) {
            reported_running_ = true;
            report("running");
        }
    }
    void draw() override {
        if (exit_ran) report("draw after exit");
        check_frame_count("draw");
        ++frames_drawn_;
    }
    void exit() override {
        exit_ran = true;
        report("exit");
        if (signal_moment_ == SignalMoment::InExit) std::raise(SIGINT);
    }

    void keyPressed(ofKeyEventArgs& key) override {
        report("keyPressed key=" + std::to_string(key.key) + " codepoint=" + std::to_string(key.codepoint));
        ofBaseApp::keyPressed(key);
    }
    void keyReleased(int key) override { report("keyReleased key=" + std::to_string(key)); }
    void mouseMoved(int x, int y) override { report("mouseMoved " + std::to_string(x) + " " + std::to_string(y)); }
    void mouseDragged(int x, int y, int button) override { report_button("mouseDragged", x, y, button); }
    void mousePressed(int x, int y, int button) override { report_button("mousePressed", x, y, button); }
    void mouseReleased(int x, int y, int button) override { report_button("mouseReleased", x, y, button); }

private:
    static void report_button(const std::string& what, int x, int y, int button) {
        report(what + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(button));
    }

    // Within a frame the count is the number of frames completed before it: 0 in the first.
    void check_frame_count(const std::string& step) const {
        if (ofGetFrameNum() != frames_drawn_)
            report("frame count " + std::to_string(ofGetFrameNum()) + " in " + step + " of frame " +
                   std::to_string(frames_drawn_));
    }

    std::string title_;
    SignalMoment signal_moment_;
    bool reported_running_ = false;
    std::uint64_t frames_drawn_ = 0;
};

// The moment named by the run's optional third argument; nothing for an unknown name.
std::optional<LifecycleApp::SignalMoment> signal_moment(const std::vector<std::string>& args) {
    if (args.size() == 2) return LifecycleApp::SignalMoment::None;
    if (args[2] == "signal-in-setup") return LifecycleApp::SignalMoment::InSetup;
    if (args[2] == "signal-in-exit") return LifecycleApp::SignalMoment::InExit;
    return std::nullopt;
}

// Draws a scene whose pixels the frame test knows, then saves the second frame.
class FrameApp : public ofBaseApp {
public:
    explicit FrameApp(std::string output_path) : output_path_(std::move(output_path)) {}

    void setup() override {
        ofSetWindowTitle("window probe frame");
        const std::array<std::uint8_t, 8> grey{0, 50, 200, 255, 10, 20, 30, 40};
        grey_.loadData(grey.data(), 4, 2, 1);
        const std::array<std::uint8_t, 12> rgb{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
        rgb_.loadData(rgb.data(), 2, 2, 3);
        const std::array<std::uint8_t, 2> ramp{0, 255};
        ramp_.loadData(ramp.data(), 2, 1, 1);
    }
    void update() override { ofBackground(100, 100, 100, 255); }

    void draw() override {
        ofSetColor(255, 255, 255);
        grey_.draw(100, 100, 4, 2);
        rgb_.draw(200, 100, 2, 2);
        ramp_.draw(300, 100, 40, 20);
        ofSetColor(255, 0, 0);
        grey_.draw(100, 110, 4, 2);
        if (ofGetFrameNum() == 0) never_allocated_.draw(0, 0, 10, 10);

        ofNoFill();
        ofSetColor(0, 255, 0);
        ofDrawRectangle(400, 100, 10, 6);

        ofPushMatrix();
        ofPushStyle();
        ofTranslate(220, 10, 0);
        ofSetColor(255, 0, 0);
        ofDrawRectangle(0, 150, 160, 240);
        ofPopStyle();
        ofTranslate(280, 90, 0);
        ofScale(2, 2);
        ofDrawRectangle(0, 0, 5, 5);
        ofPopMatrix();

        ofFill();
        ofSetColor(0, 0, 255);
        ofDrawRectangle(600, 100, 10, 10);
        ofPushStyle();
        ofNoFill();
        ofSetColor(255, 255, 0);
        ofPopStyle();
        ofDrawRectangle(620, 100, 10, 10);

        ofSetColor(255, 255, 255);
        ofDrawLine(700, 100, 720, 100);

        ofDrawBitmapString("Zone 12 kinect_id", 100, 600);

        if (ofGetFrameNum() == 2) save_frame();
    }

private:
    void save_frame() {
        save_window_frame(output_path_);
        report("text width=" + std::to_string(int(ofGetTextWidth("Zone 12 kinect_id"))) +
               " line height=" + std::to_string(int(ofGetTextLineHeight())));
        report("frame saved");
    }

    std::string output_path_;
    ofTexture grey_, rgb_, ramp_, never_allocated_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool run = args.size() >= 2 && args.size() <= 3 && args[0] == "run" && signal_moment(args);
    const bool frame = args.size() == 2 && args[0] == "frame";
    if (!run && !frame) {
        std::fprintf(stderr,
                     "usage: window_probe run <title> [signal-in-setup | signal-in-exit] | window_probe frame <file.ppm>\n");
        return 2;
    }
    ofSetupOpenGL(1024, 768, OF_WINDOW);
    std::unique_ptr<ofBaseApp> app;
    if (run) app = std::make_unique<LifecycleApp>(args[1], *signal_moment(args));
    else app = std::make_unique<FrameApp>(args[1]);
    const int status = ofRunApp(app.release());
    report("ofRunApp returned " + std::to_string(status));
    return 0;
}
