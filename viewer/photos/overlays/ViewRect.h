#pragma once
// A rectangle of view pixels counted from the bottom-left corner of the view
// (y grows upwards), whose edges belong to it.
#include <QRect>

struct ViewRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool contains(int px, int py) const { return x <= px && px <= x + width && y <= py && py <= y + height; }
    QRect toQRect() const { return QRect(x, y, width, height); }
    // A view pixel's place in the rectangle's own -1 ... 1 square.
    float squareX(int px) const { return width > 0 ? 2.0f * float(px - x) / float(width) - 1.0f : 0.0f; }
    float squareY(int py) const { return height > 0 ? 2.0f * float(py - y) / float(height) - 1.0f : 0.0f; }
};
