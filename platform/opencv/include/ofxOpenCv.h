#pragma once
// Images and blob finding over OpenCV.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "ofxCvBlob.h"
#include "ofxCvContourFinder.h"
#include "ofxCvDepthBand.h"
#include "ofxCvGrayscaleImage.h"
#include "ofxCvImage.h"
