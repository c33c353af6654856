/*
 * Finds the outlines of nonzero areas in an image and keeps the largest as blobs. findContours
 * traces the contours, filters and ranks them by area, then has describeBlob measure those it
 * keeps. The contour, area and hole lists are members that share one index per contour, so ranking
 * moves only indices. draw shows the result of the last search, scaled from the size of the image
 * searched.
 */
#include "ofxCvContourFinder.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "ofGraphics.h"
#include "ofLog.h"

namespace {

using Contour = std::vector<cv::Point>;

void describeBlob(ofxCvBlob& blob, const Contour& contour, float area, bool hole) {
    blob.area = area;
    blob.length = float(cv::arcLength(contour, true));
    const cv::Rect box = cv::boundingRect(contour);
    blob.boundingRect = ofRectangle(float(box.x), float(box.y), float(box.width), float(box.height));
    const cv::Moments moments = cv::moments(contour);
    // A single point or a straight line encloses nothing, so m00 is 0 and cannot divide.
    // findContours lets such a contour through only when minArea is negative.
    blob.centroid = moments.m00 != 0
                        ? ofPoint(float(moments.m10 / moments.m00), float(moments.m01 / moments.m00))
                        : ofPoint();
    blob.hole = hole;
    blob.pts.clear();
    for (const cv::Point& point : contour) blob.pts.emplace_back(float(point.x), float(point.y));
    blob.nPts = int(blob.pts.size());
}

}  // namespace

int ofxCvContourFinder::findContours(ofxCvGrayscaleImage& input, int minArea, int maxArea, int nConsidered,
                                     bool bFindHoles, bool bUseApproximation) {
    nBlobs = 0;
    if (!input.isAllocated()) {
        resizeBlobs(0);
        ofLogWarning("ofxCvContourFinder") << "findContours(): image not allocated";
        searchedWidth = searchedHeight = 0;
        return 0;
    }

    const cv::Mat& image = input.pixelsForReading();
    searchedWidth = image.cols;
    searchedHeight = image.rows;
    // The border counts as background. OpenCV pads what it searches with a ring of 0 of its
    // own, so searching the image inside the border, shifted back by one pixel, finds exactly
    // the contours of a copy whose border was set to 0, without the copy.
    if (image.cols > 2 && image.rows > 2) {
        cv::findContours(image(cv::Rect(1, 1, image.cols - 2, image.rows - 2)), contours,
                         bFindHoles ? cv::RETR_LIST : cv::RETR_EXTERNAL,
                         bUseApproximation ? cv::CHAIN_APPROX_SIMPLE : cv::CHAIN_APPROX_NONE, cv::Point(1, 1));
    } else {
        // No pixel lies inside the border here, and the contours of the previous search must not
        // count again.
        contours.clear();
    }

    areas.resize(contours.size());
    holes.resize(contours.size());
    passed.clear();
    for (std::size_t i = 0; i < contours.size(); ++i) {
        // With the image's y axis pointing down, OpenCV traces outer boundaries with a negative
        // oriented area and the boundaries of holes with a positive one.
        const double oriented = cv::contourArea(contours[i], true);
        areas[i] = float(std::fabs(oriented));
        holes[i] = oriented > 0;
        // Both limits are exclusive. The outline runs through the centres of the border pixels, so
        // a filled 10 × 10 square has area 81: it passes a minArea of 80 but not one of 81.
        if (areas[i] > float(minArea) && areas[i] < float(maxArea)) passed.push_back(i);
    }
    std::sort(passed.begin(), passed.end(), [&](std::size_t a, std::size_t b) { return areas[a] > areas[b]; });

    // A negative nConsidered becomes 0 before the conversion, which would otherwise turn it into a
    // huge count.
    const std::size_t kept = std::min(passed.size(), std::size_t(std::max(nConsidered, 0)));
    resizeBlobs(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        const std::size_t contour = passed[i];
        describeBlob(blobs[i], contours[contour], areas[contour], holes[contour]);
    }
    nBlobs = int(blobs.size());
    return nBlobs;
}

// Keeps the point storage of dropped blobs for later searches. Going from 5 blobs to 2 parks the
// points of blobs 2 to 4 in the same slots of sparePoints; growing to 4 hands slots 2 and 3 back.
void ofxCvContourFinder::resizeBlobs(std::size_t count) {
    if (sparePoints.size() < blobs.size()) sparePoints.resize(blobs.size());
    for (std::size_t i = count; i < blobs.size(); ++i) sparePoints[i] = std::move(blobs[i].pts);
    const std::size_t before = blobs.size();
    blobs.resize(count);
    for (std::size_t i = before; i < count && i < sparePoints.size(); ++i) blobs[i].pts = std::move(sparePoints[i]);
}

void ofxCvContourFinder::draw(float x, float y, float w, float h) const {
    if (blobs.empty()) return;
    // With 640 columns searched and w at 320 the scale is 0.5; a size of 0 must not divide.
    const float scaleX = searchedWidth != 0 ? w / float(searchedWidth) : 1.0f;
    const float scaleY = searchedHeight != 0 ? h / float(searchedHeight) : 1.0f;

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
