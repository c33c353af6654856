#pragma once
// Depth frames drawn from filled rectangles of one grey level each, painted in order.

#include <vector>

#include <opencv2/core.hpp>

#include "ofxOpenCv.h"

struct FilledRect {
    int x, y, width, height;
    int level;
};

inline constexpr int kFrameWidth = 640;
inline constexpr int kFrameHeight = 480;

inline ofxCvGrayscaleImage make_frame(int background, const std::vector<FilledRect>& painted) {
    ofxCvGrayscaleImage frame;
    frame.allocate(kFrameWidth, kFrameHeight);
    cv::Mat& image = frame.getCvImage();
    image.setTo(background);
    for (const FilledRect& rect : painted) {
        image(cv::Rect(rect.x, rect.y, rect.width, rect.height)).setTo(rect.level);
    }
    frame.flagImageChanged();
    return frame;
}

// columns × rows squares of side `side`, `pitch` apart, the first at (x, y).
inline std::vector<FilledRect> grid_of_squares(int x, int y, int columns, int rows, int side, int pitch, int level) {
    std::vector<FilledRect> squares;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            squares.push_back({x + column * pitch, y + row * pitch, side, side, level});
        }
    }
    return squares;
}
