#pragma once
// An 8-bit, one-channel image.

#include "ofxCvImage.h"

class ofxCvGrayscaleImage : public ofxCvImage {
public:
    ofxCvGrayscaleImage() : ofxCvImage(1) {}
    ofxCvGrayscaleImage(const ofxCvGrayscaleImage& other) = default;
    ofxCvGrayscaleImage& operator=(const ofxCvGrayscaleImage& other) = default;
    ~ofxCvGrayscaleImage() override = default;

    using ofxCvImage::setFromPixels;
    // Refuses empty pixels and leaves the image as it was.
    void setFromPixels(const unsigned char* data, int w, int h) override;
    ofxCvGrayscaleImage& operator=(const ofPixels& pixels);

    // Fixed-level threshold in place: a pixel above level becomes 255 and every other 0, or the
    // reverse when inverted. A level below 0 counts every pixel as above, 255 or more none.
    void threshold(int level, bool invert = false);

private:
    friend bool ofxCvCutDepthBand(ofxCvGrayscaleImage& depth, int nearLevel, int farLevel, ofxCvGrayscaleImage& band,
                                  ofxCvGrayscaleImage& crop, ofxCvGrayscaleImage& nearMask,
                                  ofxCvGrayscaleImage& farMask);

    // Makes the image w × h, ready for every pixel to be written, as setFromPixels does before
    // it copies: refuses an empty size with its error line (false), and reallocates with its
    // two lines when the size differs.
    bool takeSizeForOverwrite(int w, int h);
};
