#include "ofxCvImage.h"

#include <algorithm>

#include "ofLog.h"

namespace {

int clamped(int value, int low, int high) { return std::max(low, std::min(value, high)); }

// Each bound uses the values already clamped before it, so the region always starts inside the
// image and never reaches past its right or bottom edge. An image of no size gives 0, 0, 0, 0.
cv::Rect clampRegion(int x, int y, int w, int h, int imageWidth, int imageHeight) {
    const int left = clamped(x, 0, imageWidth - 1);
    const int top = clamped(y, 0, imageHeight - 1);
    return {left, top, clamped(w, 0, imageWidth - left), clamped(h, 0, imageHeight - top)};
}

// Views the pixel store as a cv::Mat so that OpenCV does the row-by-row copy into it.
cv::Mat wrap(ofPixels& pixels) {
    return cv::Mat(pixels.getHeight(), pixels.getWidth(), CV_8UC(pixels.getNumChannels()), pixels.getData());
}

}  // namespace

ofxCvImage::ofxCvImage(const ofxCvImage& other)
    : bAllocated(other.bAllocated),
      cvImage(other.cvImage.clone()),
      channelCount(other.channelCount),
      roi(0, 0, cvImage.cols, cvImage.rows) {}

ofxCvImage& ofxCvImage::operator=(const ofxCvImage& other) {
    if (this == &other) return *this;
    if (!other.bAllocated) {
        release();
        return *this;
    }
    other.cvImage.copyTo(cvImage);
    bAllocated = true;
    resetROI();
    flagImageChanged();
    return *this;
}

void ofxCvImage::allocate(int w, int h) {
    if (w <= 0 || h <= 0) {
        ofLogError("ofxCvImage") << "allocate(): width and height must be positive, got " << w << " " << h;
        return;
    }
    if (bAllocated) {
        ofLogVerbose("ofxCvImage") << "allocate(): reallocating";
        release();
    }
    // Black rather than whatever memory held, so an image shows and counts nothing until written.
    cvImage.create(h, w, CV_8UC(channelCount));
    cvImage.setTo(0);
    pixels.allocate(w, h, channelCount);
    texture.allocate(w, h, channelCount);
    bAllocated = true;
    resetROI();
    flagImageChanged();
}

void ofxCvImage::release() {
    cvImage.release();
    pixels.clear();
    roiPixels.clear();
    texture.clear();
    roi = cv::Rect();
    bAllocated = false;
    flagImageChanged();
}

void ofxCvImage::setROI(int x, int y, int w, int h) {
    roi = clampRegion(x, y, w, h, cvImage.cols, cvImage.rows);
    roiPixelsDirty = true;
}

void ofxCvImage::resetROI() {
    roi = cv::Rect(0, 0, cvImage.cols, cvImage.rows);
    roiPixelsDirty = true;
}

ofRectangle ofxCvImage::getROI() const {
    return {float(roi.x), float(roi.y), float(roi.width), float(roi.height)};
}

void ofxCvImage::setFromPixels(const ofPixels& source) {
    const bool empty = source.getWidth() <= 0 || source.getHeight() <= 0;
    if (!empty && source.getNumChannels() != channelCount) {
        ofLogError("ofxCvImage") << "setFromPixels(): expected " << channelCount << " channel pixels, got "
                                 << source.getNumChannels();
        return;
    }
    setFromPixels(source.getData(), source.getWidth(), source.getHeight());
}

ofPixels& ofxCvImage::getPixels() {
    if (pixelsDirty) {
        if (pixels.getWidth() != cvImage.cols || pixels.getHeight() != cvImage.rows) {
            pixels.allocate(cvImage.cols, cvImage.rows, channelCount);
        }
        if (!cvImage.empty()) cvImage.copyTo(wrap(pixels));
        pixelsDirty = false;
    }
    return pixels;
}

ofPixels& ofxCvImage::getRoiPixels() {
    if (roiPixelsDirty) {
        if (roi.empty()) {
            roiPixels.clear();
        } else {
            if (roiPixels.getWidth() != roi.width || roiPixels.getHeight() != roi.height) {
                roiPixels.allocate(roi.width, roi.height, channelCount);
            }
            cvImage(roi).copyTo(wrap(roiPixels));
        }
        roiPixelsDirty = false;
    }
    return roiPixels;
}

void ofxCvImage::flagImageChanged() {
    pixelsDirty = true;
    roiPixelsDirty = true;
    textureDirty = true;
}

void ofxCvImage::updateTexture() {
    if (!bAllocated) {
        ofLogWarning("ofxCvImage") << "updateTexture(): image not allocated";
        return;
    }
    if (!textureDirty) return;
    // Rows are packed already unless someone put a view of another image in place.
    const unsigned char* data = cvImage.isContinuous() ? cvImage.data : getPixels().getData();
    texture.loadData(data, cvImage.cols, cvImage.rows, channelCount);
    textureDirty = false;
}

void ofxCvImage::draw(float x, float y, float w, float h) {
    updateTexture();
    texture.draw(x, y, w, h);
}
