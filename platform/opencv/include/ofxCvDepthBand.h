#pragma once
// A depth image's region of interest cut out and split by a depth band, in one pass.

#include "ofxCvGrayscaleImage.h"

// For the levels v of depth's region of interest: crop takes v, nearMask 255 where
// v <= nearLevel, farMask 255 where v > farLevel, band 255 where both hold, each 0 elsewhere.
// Every int level works as a threshold of that image would take it (a level below 0 lets
// every pixel above it, one of 255 or more none). The four images first take the region's
// size in the order band, crop, nearMask, farMask, as an assignment of pixels of that size
// would, with the same log lines, and are marked changed. An empty region is refused as empty
// pixels are, with band's error line, and then nothing is written: false. depth is none of the
// four images.
bool ofxCvCutDepthBand(ofxCvGrayscaleImage& depth, int nearLevel, int farLevel, ofxCvGrayscaleImage& band,
                       ofxCvGrayscaleImage& crop, ofxCvGrayscaleImage& nearMask, ofxCvGrayscaleImage& farMask);
