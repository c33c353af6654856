// A look at the platform layer working together before the application exists: the Kinect's
// depth view (over the simulated Kinect when scripts/demo.sh starts it), one depth band over the
// whole image with the blobs found in it, and a panel to tune the band.

#include "ofMain.h"
#include "ofxGui.h"
#include "ofxKinect.h"
#include "ofxOpenCv.h"

namespace {

class PlatformDemo : public ofBaseApp {
public:
    void setup() override {
        ofSetLogLevel(OF_LOG_VERBOSE);
        ofSetWindowTitle("kinect zones platform demo");
        depth_image.allocate(640, 480);
        band.allocate(640, 480);
        panel.setup("demo", "demo_settings.json", 10, 10);
        panel.add(draw_enabled.set("draw_enabled", true));
        panel.add(far_threshold.set("far_threshold", 70, 0, 255));
        panel.add(near_threshold.set("near_threshold", 230, 0, 255));
        panel.add(note.set("note", "edit me"));
        panel.loadFromFile("demo_settings.json");
        ofSetFrameRate(60);
        kinect.setRegistration(true);
        kinect.init(false, false, true);
        kinect.open();
    }

    void update() override {
        ofBackground(100, 100, 100);
        kinect.update();
        if (!kinect.isFrameNew()) return;
        depth_image.setFromPixels(kinect.getDepthPixels());
        near_mask = depth_image.getPixels();
        far_mask = depth_image.getPixels();
        near_mask.threshold(near_threshold, true);
        far_mask.threshold(far_threshold, false);
        band = depth_image.getPixels();
        cv::bitwise_and(near_mask.getCvImage(), far_mask.getCvImage(), band.getCvImage());
        band.flagImageChanged();
        contour_finder.findContours(band, 10, 153600, 20, false, true);
    }

    void draw() override {
        if (draw_enabled) {
            ofSetColor(255, 255, 255);
            kinect.drawDepth(220, 10, 320, 240);
            band.draw(560, 10, 320, 240);
            contour_finder.draw(560, 10, 320, 240);
            ofDrawBitmapString("blobs: " + ofToString(contour_finder.nBlobs), 560, 270);
        }
        panel.draw();
    }

    void exit() override { kinect.close(); }

private:
    ofxKinect kinect;
    ofxCvGrayscaleImage depth_image, near_mask, far_mask, band;
    ofxCvContourFinder contour_finder;
    ofParameter<bool> draw_enabled;
    ofParameter<int> far_threshold, near_threshold;
    ofParameter<std::string> note;
    ofxPanel panel;
};

}  // namespace

int main() {
    ofSetupOpenGL(1024, 768, OF_WINDOW);
    ofRunApp(new PlatformDemo());
    return 0;
}
