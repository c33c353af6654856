#pragma once
// An axis-aligned rectangle: top-left corner and size, in pixels or window coordinates.

class ofRectangle {
public:
    ofRectangle() = default;
    ofRectangle(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}

    float getWidth() const { return width; }
    float getHeight() const { return height; }
    float getArea() const { return width * height; }

    bool operator==(const ofRectangle&) const = default;

    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};
