#pragma once
// Finds the contours of an image whose foreground is every pixel that is not 0, and keeps those
// within an area range, largest first, as blobs.

#include <cstddef>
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
    // Makes blobs hold count entries. The point lists of blobs dropped here wait in sparePoints
    // for the next call that needs that many again, so that a steady scene allocates nothing.
    void resizeBlobs(std::size_t count);

    // The size of the last image searched, which draw scales from.
    int searchedWidth = 0;
    int searchedHeight = 0;

    // Kept from call to call for their storage only.
    std::vector<std::vector<cv::Point>> contours;
    std::vector<float> areas;
    std::vector<bool> holes;
    std::vector<std::size_t> passed;
    std::vector<std::vector<ofPoint>> sparePoints;
};
