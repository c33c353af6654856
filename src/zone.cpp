#include "zone.h"

namespace {

constexpr int kMinimumBlobArea = 10;
constexpr int kMaximumBlobs = 20;

}  // namespace

// Until its first setup a zone is never updated nor drawn; giving its rectangle and switch the
// defaults anyway means nothing can ever read an unset value.
Zone::Zone()
    : near_threshold(230),
      far_threshold(70),
      enable(true),
      crop_width(320),
      crop_height(480),
      offset_x(0),
      offset_y(0) {}

void Zone::setup(std::string calib_name, int kinect_id, int zone_number) {
    this->zone_number = zone_number;
    this->kinect_id = kinect_id;
    zone_name = ofToString(this->kinect_id) + "_" + ofToString(this->zone_number);
    settings_path = calib_name + "/" + zone_name + ".json";

    panel.setup(zone_name, settings_path, 10, 400);
    panel.add(enable.set("enable", true));
    panel.add(offset_x.set("offset_x", 0, 0, 640));
    panel.add(offset_y.set("offset_y", 0, 0, 480));
    panel.add(crop_width.set("crop_width", 320, 0, 640));
    panel.add(crop_height.set("crop_height", 480, 0, 480));
    panel.add(far_threshold.set("far_threshold", 70, 0, 255));
    panel.add(near_threshold.set("near_threshold", 230, 0, 255));

    depth_crop.allocate(work_width, work_height);
    mask_image.allocate(work_width, work_height);
    near_mask.allocate(work_width, work_height);
    far_mask.allocate(work_width, work_height);

    panel.loadFromFile(settings_path);
}

void Zone::update(ofxCvGrayscaleImage image) {
    if (!enable) return;

    image.setROI(offset_x, offset_y, crop_width, crop_height);
    // One pass over the region: mask_image, depth_crop, near_mask and far_mask take its size,
    // in that order, and depth_crop its depth; near_mask keeps the levels up to near_threshold,
    // far_mask those above far_threshold, and mask_image, their AND, the depth band.
    if (!ofxCvCutDepthBand(image, near_threshold, far_threshold, mask_image, depth_crop, near_mask, far_mask)) {
        show_empty_region();  // refused, with its error line
        return;
    }

    contour_finder.findContours(mask_image, kMinimumBlobArea, work_width * work_height / 2, kMaximumBlobs, false,
                                true);
    blob_count = contour_finder.nBlobs;
}

// A region without pixels holds no blob. The images keep their size but go black, so the
// detail view does not show an earlier crop as if it were current.
void Zone::show_empty_region() {
    for (ofxCvGrayscaleImage* image : {&depth_crop, &mask_image, &near_mask, &far_mask}) {
        image->getCvImage().setTo(0);
        image->flagImageChanged();
    }
    contour_finder.findContours(mask_image, kMinimumBlobArea, work_width * work_height / 2, kMaximumBlobs, false,
                                true);
    blob_count = contour_finder.nBlobs;
}

void Zone::draw_outline(int red, int green, int blue) {
    ofPushMatrix();
    ofPushStyle();
    ofTranslate(220, 10, 0);
    ofSetColor(red, green, blue);
    ofNoFill();
    ofDrawRectangle(offset_x / 2, offset_y / 2, crop_width / 2, crop_height / 2);
    ofPopStyle();
    ofPopMatrix();
}

void Zone::draw_rect() {
    if (!enable) return;
    draw_outline(0, 255, 0);
}

void Zone::draw() {
    // A zone that was never set up has no panel rows and no images: nothing to show.
    if (!has_been_set_up()) return;
    if (enable) {
        draw_outline(255, 0, 0);
        ofPushMatrix();
        ofTranslate(220, 400, 0);
        depth_crop.draw(0, 0, 320, 240);
        ofTranslate(420, 0, 0);
        mask_image.draw(0, 0, crop_width, crop_height);
        contour_finder.draw(0, 0, crop_width, crop_height);
        ofPopMatrix();
    }
    panel.draw();
}
