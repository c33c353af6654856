#pragma once
// One contour found by ofxCvContourFinder, in the pixel coordinates of the image searched.

#include <vector>

#include "ofPoint.h"
#include "ofRectangle.h"

class ofxCvBlob {
public:
    float area = 0;    // enclosed area in square pixels, never negative
    float length = 0;  // perimeter of the closed contour
    ofRectangle boundingRect;
    ofPoint centroid;
    bool hole = false;  // the contour bounds a hole rather than a blob
    std::vector<ofPoint> pts;
    int nPts = 0;
};
