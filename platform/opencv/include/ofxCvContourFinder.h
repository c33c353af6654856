#pragma once
// Finds the contours of an image whose foreground is every pixel that is not 0, and keeps those
// within an area range, largest first, as blobs.

#include <vector>

#include <opencv2/core.hpp>

#include "ofxCvBlob.h"
#include "ofxCvGrayscaleImage.h"

class ofxCvContourFinder {
public:
    // Drops the previous blobs, then keeps at most nConsidered contours whose area lies strictly
    // between minArea and maxArea. The input is searched whole, its region of interest ignored,
    // with the pixels on its border taken as background; the input itself is not changed.
    // Returns the number of blobs kept.
    int findContours(ofxCvGrayscaleImage& input, int minArea, int maxArea, int nConsidered, bool bFindHoles,
                     bool bUseApproximation = true);

    // Bounding boxes, then outlines, scaled from the last searched image to w × h at (x, y).
    void draw(float x, float y, float w, float h) const;

    std::vector<ofxCvBlob> blobs;
    int nBlobs = 0;

private:
    // A copy of the last input, the image OpenCV searches.
    cv::Mat workingImage;
};
