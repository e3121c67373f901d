#pragma once
// Where a thumbnail is drawn in its bar's own space: centre x (-1 left edge of
// the view, +1 right edge), centre y (-1 outer edge of the bar, +1 inner edge),
// depth z (-1 ... 1, smaller in front), width and height.
struct ThumbnailRect {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
    float h = 0;
};
