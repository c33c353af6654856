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

// Nothing but this image holds the buffer: no other image, and no cv::Mat taken from it.
bool heldAlone(const cv::Mat& image) { return image.u == nullptr || image.u->refcount == 1; }

}  // namespace

// A frame handed to each of many readers costs no copy: the copy takes a share of the pixels,
// and whichever side writes first gets a buffer of its own (prepareForUpdate,
// prepareForOverwrite). Pixels that a cv::Mat outside the images also holds, or that are lent
// out for a write not yet flagged, are copied at once, since such a write would reach both.
ofxCvImage::ofxCvImage(const ofxCvImage& other)
    : bAllocated(other.bAllocated),
      channelCount(other.channelCount) {
    if (other.clearingOwed) {
        cvImage = cv::Mat::zeros(other.cvImage.size(), other.cvImage.type());
    } else if (heldAlone(other.cvImage) && !other.lentForWriting) {
        cvImage = other.cvImage;
    } else {
        cvImage = other.cvImage.clone();
    }
    roi = cv::Rect(0, 0, cvImage.cols, cvImage.rows);
}

ofxCvImage& ofxCvImage::operator=(const ofxCvImage& other) {
    if (this == &other) return *this;
    if (!other.bAllocated) {
        release();
        return *this;
    }
    if (other.clearingOwed) {
        if (cvImage.size() != other.cvImage.size() || !heldAlone(cvImage)) {
            cvImage = cv::Mat(other.cvImage.size(), other.cvImage.type());
        }
        clearingOwed = true;
    } else {
        if (!heldAlone(cvImage)) cvImage.release();
        other.cvImage.copyTo(cvImage);
        clearingOwed = false;
    }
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
    if (bAllocated) ofLogVerbose("ofxCvImage") << "allocate(): reallocating";
    // A buffer of the right size that nothing else holds is used again. The pixel store and
    // the texture follow the image's size on their next use.
    if (cvImage.rows != h || cvImage.cols != w || !heldAlone(cvImage)) {
        cvImage.release();
        cvImage.create(h, w, CV_8UC(channelCount));
    }
    // Black rather than whatever memory held, so an image shows and counts nothing until
    // written; the black itself is written when first needed, unless every pixel is
    // overwritten before.
    clearingOwed = true;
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
    clearingOwed = false;
    flagImageChanged();
}

bool ofxCvImage::sharesPixels() const { return !heldAlone(cvImage); }

void ofxCvImage::settleClearing() {
    if (!clearingOwed) return;
    cvImage.setTo(0);
    clearingOwed = false;
}

void ofxCvImage::prepareForUpdate() {
    if (sharesPixels()) cvImage = cvImage.clone();
    settleClearing();
}

void ofxCvImage::prepareForOverwrite() {
    if (sharesPixels()) {
        const cv::Size size = cvImage.size();
        cvImage.release();
        cvImage.create(size, CV_8UC(channelCount));
    }
    clearingOwed = false;
}

const cv::Mat& ofxCvImage::pixelsForReading() {
    settleClearing();
    return cvImage;
}

cv::Mat& ofxCvImage::getCvImage() {
    prepareForUpdate();
    lentForWriting = true;
    return cvImage;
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
        if (!cvImage.empty()) pixelsForReading().copyTo(wrap(pixels));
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
            pixelsForReading()(roi).copyTo(wrap(roiPixels));
        }
        roiPixelsDirty = false;
    }
    return roiPixels;
}

void ofxCvImage::flagImageChanged() {
    lentForWriting = false;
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
    // Rows are packed already unless someone put a view of another image in place. The texture
    // takes the image's size here, on its first upload after a change of size.
    const cv::Mat& image = pixelsForReading();
    const unsigned char* data = image.isContinuous() ? image.data : getPixels().getData();
    texture.loadData(data, image.cols, image.rows, channelCount);
    textureDirty = false;
}

void ofxCvImage::draw(float x, float y, float w, float h) {
    updateTexture();
    texture.draw(x, y, w, h);
}
