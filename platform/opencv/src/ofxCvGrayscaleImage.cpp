#include "ofxCvGrayscaleImage.h"

#include <opencv2/imgproc.hpp>

#include "ofLog.h"

bool ofxCvGrayscaleImage::takeSizeForOverwrite(int w, int h) {
    if (w <= 0 || h <= 0) {
        ofLogError("ofxCvGrayscaleImage") << "setFromPixels(): width and height are zero";
        return false;
    }
    if (w != getWidth() || h != getHeight()) {
        // This notice's module is spelled "ofxCvGrayScaleImage", the error's above
        // "ofxCvGrayscaleImage": log filters match each spelling exactly.
        if (bAllocated) {
            ofLogNotice("ofxCvGrayScaleImage") << "setFromPixels(): reallocating to match dimensions: "
                                               << getWidth() << " " << getHeight();
        }
        allocate(w, h);
    }
    prepareForOverwrite();
    return true;
}

void ofxCvGrayscaleImage::setFromPixels(const unsigned char* data, int w, int h) {
    if (!takeSizeForOverwrite(w, h)) return;
    cv::Mat(h, w, CV_8UC1, const_cast<unsigned char*>(data)).copyTo(cvImage);
    flagImageChanged();
}

ofxCvGrayscaleImage& ofxCvGrayscaleImage::operator=(const ofPixels& pixels) {
    setFromPixels(pixels);
    return *this;
}

void ofxCvGrayscaleImage::threshold(int level, bool invert) {
    if (!bAllocated) {
        ofLogWarning("ofxCvGrayscaleImage") << "threshold(): image not allocated";
        return;
    }
    prepareForUpdate();
    // On 8-bit images OpenCV already treats a level below 0 as "every pixel above" and one of
    // 255 or more as "none above", so out-of-range levels need no clamping here.
    cv::threshold(cvImage, cvImage, level, 255, invert ? cv::THRESH_BINARY_INV : cv::THRESH_BINARY);
    flagImageChanged();
}
