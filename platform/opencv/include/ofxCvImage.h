#pragma once
// An 8-bit image held in a cv::Mat, with a region of interest, a pixel store for reading it back
// and a texture for drawing it. The pixel store, the region's pixels and the texture are caches
// of the cv::Mat: each is brought up to date on its next use after the image changed.

#include <opencv2/core.hpp>

#include "ofPixels.h"
#include "ofRectangle.h"
#include "ofTexture.h"

class ofxCvGrayscaleImage;

class ofxCvImage {
public:
    virtual ~ofxCvImage() = default;

    // Creates the image at w × h, black, with no region of interest. An image that is already
    // allocated is allocated again (and says so), which leaves it black at the new size.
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

    // The wrapped image itself, for reading and writing. Whoever writes into it calls
    // flagImageChanged() afterwards. Its pixels are the image's own when it returns, and a copy
    // made before that call takes pixels of its own too. After it, a copy shares the pixels
    // again, so a later write goes through getCvImage() anew.
    cv::Mat& getCvImage();

    void flagImageChanged();

    // Draws the whole image stretched to the rectangle in the current colour, uploading it to
    // the texture first when it changed since the last draw.
    void draw(float x, float y, float w, float h);

    bool bAllocated = false;

protected:
    explicit ofxCvImage(int channels) : channelCount(channels) {}
    // A copy has the same pixels, no region of interest and rebuilds its caches on use. It
    // shares the pixels with its source until either is written (copy on write).
    ofxCvImage(const ofxCvImage& other);
    ofxCvImage& operator=(const ofxCvImage& other);

    // Before a write that reads the pixels: the buffer becomes the image's own (a copy, when it
    // was shared) and holds what the image shows.
    void prepareForUpdate();
    // Before a write that replaces every pixel: a buffer of the image's own at its size, its
    // content left to the writer.
    void prepareForOverwrite();
    // What the image shows, for reading only: shared pixels stay shared.
    const cv::Mat& pixelsForReading();
    const cv::Rect& regionOfInterest() const { return roi; }

    cv::Mat cvImage;
    const int channelCount;

private:
    friend class ofxCvContourFinder;
    friend bool ofxCvCutDepthBand(ofxCvGrayscaleImage& depth, int nearLevel, int farLevel, ofxCvGrayscaleImage& band,
                                  ofxCvGrayscaleImage& crop, ofxCvGrayscaleImage& nearMask,
                                  ofxCvGrayscaleImage& farMask);

    void release();
    void updateTexture();
    bool sharesPixels() const;
    // Writes the black that allocate promised, if it is still owed.
    void settleClearing();

    cv::Rect roi;
    ofPixels pixels;
    ofPixels roiPixels;
    ofTexture texture;
    bool pixelsDirty = true;
    bool roiPixelsDirty = true;
    bool textureDirty = true;
    // allocate promised black but has not written it yet: a write of every pixel may come first.
    // Never true of a buffer shared with a copy.
    bool clearingOwed = false;
    // getCvImage() handed the buffer out for writing and flagImageChanged() has not come since.
    bool lentForWriting = false;
};
