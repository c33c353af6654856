// The Kinect's depth and colour views drawn in a real window over the simulated libfreenect,
// for the Kinect window test. Initialised as the system does (registration on, infrared off,
// textures on, the colour stream only when asked), it saves one frame before the device is
// opened and one once frames have been taken in, as binary PPM files.
//
//   kinect_window_probe <output folder> colour|no-colour
//
// Standard output: "before saved" (before.ppm), then "after saved" (after.ppm) once a depth
// frame and, with colour, a colour frame have come.

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofGraphics.h"
#include "ofxKinect.h"
#include "support/probe_output.h"

namespace {

using test_support::report;
using test_support::save_window_frame;

class KinectWindowApp : public ofBaseApp {
public:
    KinectWindowApp(std::filesystem::path folder, bool colour) : folder_(std::move(folder)), colour_(colour) {}

    void setup() override {
        ofSetWindowTitle("kinect window probe");
        kinect_.setRegistration(true);
        kinect_.init(false, colour_, true);
    }

    void update() override {
        ofBackground(100, 100, 100, 255);
        if (open_requested_ && !opened_) opened_ = kinect_.open();
        kinect_.update();
        depth_arrived_ = depth_arrived_ || kinect_.isFrameNewDepth();
        colour_arrived_ = colour_arrived_ || kinect_.isFrameNewVideo();
    }

    void draw() override {
        ++draw_count_;
        ofSetColor(255, 255, 255);
        kinect_.drawDepth(220, 10, 320, 240);
        // Drawn whether colour was asked for or not: without it, this must show nothing.
        kinect_.draw(620, 10, 320, 240);

        if (draw_count_ == kBeforeDraw) {
            save_window_frame(folder_ / "before.ppm");
            report("before saved");
            open_requested_ = true;
        } else if (!after_saved_ && depth_arrived_ && (colour_arrived_ || !colour_)) {
            save_window_frame(folder_ / "after.ppm");
            report("after saved");
            after_saved_ = true;
        }
    }

private:
    // The first frames of a new window are left out: the window is still being mapped.
    static constexpr int kBeforeDraw = 3;

    std::filesystem::path folder_;
    bool colour_;
    ofxKinect kinect_;
    int draw_count_ = 0;
    bool open_requested_ = false;
    bool opened_ = false;
    bool depth_arrived_ = false;
    bool colour_arrived_ = false;
    bool after_saved_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() != 2 || (args[1] != "colour" && args[1] != "no-colour")) {
        std::fprintf(stderr, "usage: kinect_window_probe <output folder> colour|no-colour\n");
        return 2;
    }
    // Never a real device: refuse to run unless the simulation stands in for libfreenect.
    if (dlsym(RTLD_DEFAULT, "kz_simfreenect_name") == nullptr) {
        std::fprintf(stderr, "kinect_window_probe: not running over the simulated libfreenect\n");
        return 3;
    }
    ofSetupOpenGL(1024, 768, OF_WINDOW);
    ofRunApp(std::make_unique<KinectWindowApp>(args[0], args[1] == "colour").release());
    return 0;
}
