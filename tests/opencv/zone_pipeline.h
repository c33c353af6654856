#pragma once
// One zone's processing of a depth frame, step by step: its own copy of the frame, the region
// of interest, the cropped depth, the two threshold masks and their AND, then the contour
// finder. A zone does the middle steps in one pass (ofxCvCutDepthBand); these are the steps
// that pass stands for.

#include <opencv2/core.hpp>

#include "ofxOpenCv.h"

struct ZoneRect {
    int x, y, width, height;
};

struct ZoneBand {
    int near_threshold;
    int far_threshold;
};

struct ZoneImages {
    static constexpr int work_width = 640;
    static constexpr int work_height = 480;

    ZoneImages() {
        depth_crop.allocate(work_width, work_height);
        mask_image.allocate(work_width, work_height);
        near_mask.allocate(work_width, work_height);
        far_mask.allocate(work_width, work_height);
    }

    ofxCvGrayscaleImage depth_crop;
    ofxCvGrayscaleImage mask_image;
    ofxCvGrayscaleImage near_mask;
    ofxCvGrayscaleImage far_mask;
    ofxCvContourFinder contour_finder;
};

// Takes the frame by value, as a zone does, so the region of interest stays on this copy.
inline int run_zone_pipeline(ofxCvGrayscaleImage frame, ZoneRect rect, ZoneBand band, ZoneImages& zone) {
    frame.setROI(rect.x, rect.y, rect.width, rect.height);
    zone.mask_image = frame.getRoiPixels();
    zone.depth_crop = zone.mask_image.getPixels();
    zone.near_mask = zone.mask_image.getPixels();
    zone.far_mask = zone.mask_image.getPixels();
    zone.near_mask.threshold(band.near_threshold, true);
    zone.far_mask.threshold(band.far_threshold, false);
    cv::bitwise_and(zone.near_mask.getCvImage(), zone.far_mask.getCvImage(), zone.mask_image.getCvImage());
    zone.mask_image.flagImageChanged();
    return zone.contour_finder.findContours(zone.mask_image, 10, ZoneImages::work_width * ZoneImages::work_height / 2,
                                            20, false, true);
}
