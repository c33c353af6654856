#pragma once
// One rectangular zone of the depth image: its depth band, its blob count, its settings panel
// and settings file.

#include <string>

#include "ofMain.h"
#include "ofxGui.h"
#include "ofxOpenCv.h"

class Zone {
public:
    Zone();
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;

    // Names the zone, rebuilds its panel with every parameter back at its default, allocates its
    // images and loads its settings file. May run any number of times.
    void setup(std::string calib_name, int kinect_id, int zone_number);

    // Crops the zone's own copy of the depth image, keeps the pixels of the depth band and
    // counts the blobs there. A disabled zone does nothing and keeps its count.
    void update(ofxCvGrayscaleImage image);

    // The outline over the depth view, in green.
    void draw_rect();
    // The selected zone: its outline in red, its crop and mask views with the blobs, its panel.
    void draw();

    bool has_been_set_up() const { return zone_number != 0; }

    ofxCvGrayscaleImage depth_crop;
    ofxCvGrayscaleImage mask_image;
    ofxCvGrayscaleImage near_mask;
    ofxCvGrayscaleImage far_mask;
    ofxCvContourFinder contour_finder;
    int blob_count = 0;
    int work_width = 640;
    int work_height = 480;
    ofParameter<int> near_threshold;
    ofParameter<int> far_threshold;
    ofxPanel panel;
    ofParameter<bool> enable;
    ofParameter<int> crop_width;
    ofParameter<int> crop_height;
    ofParameter<int> offset_x;
    ofParameter<int> offset_y;
    int kinect_id = 0;
    int zone_number = 0;
    std::string zone_name;
    std::string settings_path;

private:
    void draw_outline(int red, int green, int blue);
    void show_empty_region();
};
