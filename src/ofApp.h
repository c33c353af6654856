#pragma once
// The application: the Kinect's depth image cut into up to 16 zones, each zone's blob count sent
// as one "/zones/presence" OSC message for every new Kinect frame, and the settings panels.

#include <array>
#include <string>

#include "ofMain.h"
#include "ofxGui.h"
#include "ofxKinect.h"
#include "ofxOpenCv.h"
#include "ofxOsc.h"
#include "zone.h"

class ofApp : public ofBaseApp {
public:
    void setup() override;
    void update() override;
    void draw() override;
    void exit() override;

    void windowResized(int w, int h) override;
    void keyPressed(int key) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;
    void mouseEntered(int x, int y) override;
    void mouseExited(int x, int y) override;

    void set_zones();
    void set_sender();
    // What a new Kinect frame brings about, once update has found one: the depth image set from
    // these pixels, every active zone updated over a copy of its own, the presence message sent.
    void send_presence(const ofPixels& depth);

    void osc_sender_host_changed(std::string& host);
    void osc_sender_port_changed(std::string& port);
    void zone_ammount_changed(int& amount);
    void calib_name_changed(std::string& name);
    void kinect_id_changed(int& id);

    ofxKinect kinect;
    ofxCvGrayscaleImage depth_image;
    ofParameter<std::string> osc_host;
    ofParameter<std::string> osc_port;
    ofParameter<int> selected_zone;
    ofParameter<int> zone_ammount;
    ofParameter<std::string> calib_name;
    ofParameter<int> kinect_id;
    ofParameter<bool> draw_enabled;
    ofParameter<bool> RGB_enabled;
    std::array<Zone, 16> zones;
    ofxPanel panel;
    ofxOscSender osc_sender;
    ofxOscMessage presence_message;

private:
    // Zones 1 to this number are active: zone_ammount, kept within the zones there are, so a
    // hand-edited settings file can never reach past the sixteenth.
    int active_zone_count() const;
    // The zone selected_zone names, or none for 0 and for a number outside 1 to 16.
    Zone* selected();
};
