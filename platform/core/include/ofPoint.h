#pragma once
// A point in two or three dimensions; z stays 0 for points on an image.

class ofPoint {
public:
    ofPoint() = default;
    ofPoint(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}

    bool operator==(const ofPoint&) const = default;

    float x = 0;
    float y = 0;
    float z = 0;
};
