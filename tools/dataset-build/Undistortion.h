#pragma once
// Undistorted, re-centred copies of photographs: the viewer projects a
// photograph as a pinhole with square pixels and the principal point at the
// picture's centre. The copy keeps the camera's focal length (fx) and the
// whole field of the original: its size is the smallest centred rectangle
// holding the undistorted outline of the original picture (at most twice its
// sides, which only a wide fisheye reaches), with black where the original has
// no pixels. Resampling is bilinear.
#include "LensModel.h"

#include <QImage>

struct PinholePicture {
    double focal = 0;
    int width = 0, height = 0;
};

// The picture the copy gets for a width x height photograph taken through lens.
PinholePicture undistortedPicture(const Lens &lens, int width, int height);

// The copy of a 32-bit picture (QImage::Format_RGB32) taken through lens.
QImage undistort(const QImage &photograph, const Lens &lens, const PinholePicture &picture);

// Where a pixel of the photograph lands on the copy; false when the lens
// model cannot be inverted there.
bool undistortedPixel(const Lens &lens, const PinholePicture &picture, const Point2d &pixel, Point2d &landed);
