#include "ofxCvContourFinder.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "ofGraphics.h"
#include "ofLog.h"

namespace {

using Contour = std::vector<cv::Point>;

// OpenCV 4 treats pixels on the image border as part of a contour; the finder wants them as
// background, so that a region entirely in the band gives a contour one pixel inside its edge.
void clearBorder(cv::Mat& image) {
    image.row(0).setTo(0);
    image.row(image.rows - 1).setTo(0);
    image.col(0).setTo(0);
    image.col(image.cols - 1).setTo(0);
}

ofxCvBlob makeBlob(const Contour& contour, float area) {
    ofxCvBlob blob;
    blob.area = area;
    blob.length = float(cv::arcLength(contour, true));
    const cv::Rect box = cv::boundingRect(contour);
    blob.boundingRect = ofRectangle(float(box.x), float(box.y), float(box.width), float(box.height));
    const cv::Moments moments = cv::moments(contour);
    if (moments.m00 != 0) {
        blob.centroid = ofPoint(float(moments.m10 / moments.m00), float(moments.m01 / moments.m00));
    }
    // With the image's y axis pointing down, OpenCV traces outer boundaries with a negative
    // oriented area and the boundaries of holes with a positive one.
    blob.hole = cv::contourArea(contour, true) > 0;
    blob.pts.reserve(contour.size());
    for (const cv::Point& point : contour) blob.pts.emplace_back(float(point.x), float(point.y));
    blob.nPts = int(blob.pts.size());
    return blob;
}

}  // namespace

int ofxCvContourFinder::findContours(ofxCvGrayscaleImage& input, int minArea, int maxArea, int nConsidered,
                                     bool bFindHoles, bool bUseApproximation) {
    blobs.clear();
    nBlobs = 0;
    if (!input.isAllocated()) {
        ofLogWarning("ofxCvContourFinder") << "findContours(): image not allocated";
        workingImage.release();
        return 0;
    }

    // copyTo reallocates the working copy only when the input's size differs.
    input.getCvImage().copyTo(workingImage);
    clearBorder(workingImage);

    std::vector<Contour> contours;
    cv::findContours(workingImage, contours, bFindHoles ? cv::RETR_LIST : cv::RETR_EXTERNAL,
                     bUseApproximation ? cv::CHAIN_APPROX_SIMPLE : cv::CHAIN_APPROX_NONE);

    std::vector<float> areas(contours.size());
    std::vector<std::size_t> passed;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        areas[i] = float(cv::contourArea(contours[i], false));
        if (areas[i] > float(minArea) && areas[i] < float(maxArea)) passed.push_back(i);
    }
    std::sort(passed.begin(), passed.end(), [&](std::size_t a, std::size_t b) { return areas[a] > areas[b]; });

    const std::size_t kept = std::min(passed.size(), std::size_t(std::max(nConsidered, 0)));
    blobs.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) blobs.push_back(makeBlob(contours[passed[i]], areas[passed[i]]));
    nBlobs = int(blobs.size());
    return nBlobs;
}

void ofxCvContourFinder::draw(float x, float y, float w, float h) const {
    if (blobs.empty()) return;
    const float scaleX = workingImage.cols != 0 ? w / float(workingImage.cols) : 1.0f;
    const float scaleY = workingImage.rows != 0 ? h / float(workingImage.rows) : 1.0f;

    ofPushStyle();
    ofPushMatrix();
    ofTranslate(x, y, 0);
    ofScale(scaleX, scaleY, 1);
    ofNoFill();
    ofSetColor(0xDD, 0x00, 0xCC);
    for (const ofxCvBlob& blob : blobs) {
        const ofRectangle& box = blob.boundingRect;
        ofDrawRectangle(box.x, box.y, box.width, box.height);
    }
    ofSetColor(0x00, 0xFF, 0xFF);
    for (const ofxCvBlob& blob : blobs) {
        ofBeginShape();
        for (const ofPoint& point : blob.pts) ofVertex(point.x, point.y);
        ofEndShape(false);
    }
    ofPopMatrix();
    ofPopStyle();
}
