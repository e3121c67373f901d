#pragma once
// The calibrated pinhole camera of one photograph. Camera frame: x right, y up,
// looking along -z; a world point p maps to rotation * (p - viewpoint).
// Plain value: copied whole, owns nothing.
#include "Matrix44.h"
#include "Point2.h"
#include "Point3.h"

#include <array>

namespace korm {

template <class T>
struct Shot {
    T FocalMm = 0;
    Point2i ViewportPx;
    Point2<T> PixelSizeMm;
    Point2<T> CenterPx;
    Point2<T> distortionCenterPx;
    std::array<T, 4> distortionK{};
    int projectionKind = 0;
    Matrix44<T> rotation;
    Point3<T> viewpoint;

    // T * rotation^T, T translating to the viewpoint: camera coordinates to world.
    Matrix44<T> cameraToWorld() const;
    // World point p in the camera frame (x right, y up, looking along -z).
    Point3<T> toCameraFrame(const Point3<T> &p) const;
    // Row r of the rotation: the camera's x (0), y (1) or z (2) axis in world coordinates.
    Point3<T> axis(int r) const { return Point3<T>(rotation(r, 0), rotation(r, 1), rotation(r, 2)); }
    // The way the camera looks, in world coordinates: its -z axis.
    Point3<T> viewDirection() const { return -axis(2); }

    // Corners, in the camera frame, of the image placed at distance d in front of
    // the camera: top-left, top-right, bottom-right, bottom-left. The principal
    // point is taken to be the image centre.
    std::array<Point3<T>, 4> imageRectangle(T d) const;

    // Moves the camera into the frame that the similarity m maps to.
    void applySimilarity(const Matrix44<T> &m);

    bool operator==(const Shot &o) const;
    bool operator!=(const Shot &o) const { return !(*this == o); }
};

using Shotf = Shot<float>;
using Shotd = Shot<double>;

extern template struct Shot<float>;
extern template struct Shot<double>;

}
