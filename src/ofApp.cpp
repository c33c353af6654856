/*
 * Turns depth frames into a blob count per zone and sends the counts over OSC, one message for
 * each new frame. setup loads the saved settings, then prepares the zones and the sender from
 * them; later edits in the panel reach the same two methods through listeners. update does the
 * sensing and sending, while draw only shows the sensor pictures, the zones and the panel. Loops
 * over the zones take their bound from active_zone_count.
 */
#include "ofApp.h"

#include <algorithm>

#include "port_text.h"

namespace {

// The local machine, as an address: setting the sender up then needs no name look-up.
const std::string kDefaultOscHost = "127.0.0.1";
constexpr int kListenerPriority = 200;

}  // namespace

void ofApp::setup() {
    ofSetLogLevel(OF_LOG_VERBOSE);
    ofSetWindowTitle("kinect zones velmora");
    // Gives the image a size before the first frame; setFromPixels reallocates it if a frame has
    // another size.
    depth_image.allocate(640, 480);

    panel.setup("velmora", "velmora_settings.json", 10, 10);
    panel.add(draw_enabled.set("draw_enabled", true));
    panel.add(RGB_enabled.set("RGB_enabled", false));
    panel.add(osc_host.set("osc_host", kDefaultOscHost));
    panel.add(osc_port.set("osc_port", "54321"));
    panel.add(calib_name.set("calib_name", "change_me"));
    panel.add(kinect_id.set("kinect_id", 0, 0, 9));
    panel.add(zone_ammount.set("zone_ammount", 16, 1, 16));
    panel.add(selected_zone.set("selected_zone", 0, 0, 16));
    panel.loadFromFile("velmora_settings.json");

    // The load above ran no reaction: the listeners come after it, so these two do its work once.
    set_zones();
    set_sender();

    osc_host.addListener(this, &ofApp::osc_sender_host_changed, kListenerPriority);
    osc_port.addListener(this, &ofApp::osc_sender_port_changed, kListenerPriority);
    zone_ammount.addListener(this, &ofApp::zone_ammount_changed, kListenerPriority);
    calib_name.addListener(this, &ofApp::calib_name_changed, kListenerPriority);
    kinect_id.addListener(this, &ofApp::kinect_id_changed, kListenerPriority);

    ofSetFrameRate(60);

    kinect.setRegistration(true);
    // RGB_enabled is read after the load, so the saved choice decides here. Changing it in the
    // panel later affects only what draw shows.
    kinect.init(false, RGB_enabled, true);
    kinect.open(-1);
    if (kinect.isConnected()) {
        ofLogNotice() << "sensor-emitter dist: " << kinect.getSensorEmitterDistance() << "cm";
        ofLogNotice() << "sensor-camera dist:  " << kinect.getSensorCameraDistance() << "cm";
        ofLogNotice() << "zero plane pixel size: " << kinect.getZeroPlanePixelSize() << "mm";
        ofLogNotice() << "zero plane dist: " << kinect.getZeroPlaneDistance() << "mm";
    }
}

// Zones are numbered from 1, so zones[0] is set up as zone 1. Zones past the active count keep
// their earlier setup until the count grows and this runs again.
void ofApp::set_zones() {
    for (int i = 0; i < active_zone_count(); ++i) zones[i].setup(calib_name, kinect_id, i + 1);
    selected_zone.setMax(zone_ammount);
}

void ofApp::set_sender() {
    const auto port = read_port_number(osc_port);
    if (!port) {
        // Left unread, such a text would stop the run, and since it comes back from the settings
        // file, every later start too. The sender keeps its destination.
        ofLogError("ofApp") << "osc_port " << ofJson(osc_port.get()).dump(-1, ' ', false, ofJson::error_handler_t::replace)
                            << " does not begin with a 32-bit decimal number; the sender keeps its destination";
        return;
    }
    // A number such as 70000 can be read but is no valid port; setup then logs an error, returns
    // false and keeps the earlier socket.
    osc_sender.setup(osc_host, *port);
}

void ofApp::update() {
    ofBackground(100, 100, 100, 255);
    kinect.update();
    // Without a new frame nothing is sent, so the message rate follows the sensor and not the
    // window's frame rate.
    if (!kinect.isFrameNew()) return;
    send_presence(kinect.getDepthPixels());
}

// A count's position tells its zone: three zones with 0, 2 and 1 blobs give the arguments 0 2 1.
// clear also empties the address, which is why it is set again for each message.
void ofApp::send_presence(const ofPixels& depth) {
    depth_image.setFromPixels(depth);
    presence_message.clear();
    for (int i = 0; i < active_zone_count(); ++i) {
        zones[i].update(depth_image);  // the zone's own copy
        presence_message.addIntArg(zones[i].blob_count);
    }
    presence_message.setAddress("/zones/presence");
    osc_sender.sendMessage(presence_message, false);
}

void ofApp::draw() {
    if (draw_enabled) {
        ofSetColor(255, 255, 255);
        kinect.drawDepth(220, 10, 320, 240);
        if (RGB_enabled) kinect.draw(620, 10, 320, 240);
        for (int i = 0; i < active_zone_count(); ++i) zones[i].draw_rect();
        if (Zone* zone = selected()) zone->draw();
    }
    panel.draw();
}

void ofApp::exit() { kinect.close(); }

// The array's size caps the parameter, so a loop never runs past the last zone whatever value was
// loaded.
int ofApp::active_zone_count() const { return std::min(zone_ammount.get(), int(zones.size())); }

// Maps the panel's number to a zone: 3 gives zones[2], while 0 means no selection and gives null,
// as does a number past the array.
Zone* ofApp::selected() {
    const int number = selected_zone;
    if (number < 1 || number > int(zones.size())) return nullptr;
    return &zones[number - 1];
}

// The reactions ignore the value passed in, since set_sender and set_zones read every parameter
// they need afresh.
void ofApp::osc_sender_host_changed(std::string&) { set_sender(); }
void ofApp::osc_sender_port_changed(std::string&) { set_sender(); }
void ofApp::zone_ammount_changed(int&) { set_zones(); }
void ofApp::calib_name_changed(std::string&) { set_zones(); }
void ofApp::kinect_id_changed(int&) { set_zones(); }

void ofApp::windowResized(int, int) {}
void ofApp::keyPressed(int) {}
void ofApp::mouseDragged(int, int, int) {}
void ofApp::mousePressed(int, int, int) {}
void ofApp::mouseReleased(int, int, int) {}
void ofApp::mouseEntered(int, int) {}
void ofApp::mouseExited(int, int) {}
