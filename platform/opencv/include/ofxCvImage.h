#pragma once
// An 8-bit image held in a cv::Mat, with a region of interest, a pixel store for reading it back
// and a texture for drawing it. The pixel store, the region's pixels and the texture are caches
// of the cv::Mat: each is brought up to date on its next use after the image changed.

#include <opencv2/core.hpp>

#include "ofPixels.h"
#include "ofRectangle.h"
#include "ofTexture.h"

class ofxCvImage {
public:
    virtual ~ofxCvImage() = default;

    // Creates the image at w × h, black, with its pixel store and texture and no region of
    // interest. An image that is already allocated is released and created again.
    void allocate(int w, int h);
    bool isAllocated() const { return bAllocated; }

    int getWidth() const { return cvImage.cols; }
    int getHeight() const { return cvImage.rows; }

    // Clamped to the image: x to 0..W-1, y to 0..H-1, then w to 0..W-x and h to 0..H-y.
    void setROI(int x, int y, int w, int h);
    void resetROI();
    ofRectangle getROI() const;

    // Copies w × h bytes (rows packed) into the whole image, reallocating when the size differs.
    virtual void setFromPixels(const unsigned char* data, int w, int h) = 0;
    void setFromPixels(const ofPixels& pixels);

    // The whole image, one byte per pixel per channel, rows packed.
    ofPixels& getPixels();
    // The region of interest alone, rows packed; 0 × 0 when the region is empty.
    ofPixels& getRoiPixels();

    // The wrapped image itself. Whoever writes into it calls flagImageChanged() afterwards.
    cv::Mat& getCvImage() { return cvImage; }

    void flagImageChanged();

    // Draws the whole image stretched to the rectangle in the current colour, uploading it to
    // the texture first when it changed since the last draw.
    void draw(float x, float y, float w, float h);

    bool bAllocated = false;

protected:
    explicit ofxCvImage(int channels) : channelCount(channels) {}
    // A copy holds its own pixels, has no region of interest and rebuilds its caches on use.
    ofxCvImage(const ofxCvImage& other);
    ofxCvImage& operator=(const ofxCvImage& other);

    cv::Mat cvImage;
    const int channelCount;

private:
    void release();
    void updateTexture();

    cv::Rect roi;
    ofPixels pixels;
    ofPixels roiPixels;
    ofTexture texture;
    bool pixelsDirty = true;
    bool roiPixelsDirty = true;
    bool textureDirty = true;
};
