#pragma once
// The lens models of the reconstruction tools, by their model numbers, and
// the projection of each: a point (u, v) on the normalised image plane (camera
// frame x / z, y / z, y down) to pixel coordinates, where the image spans
// [0, width] x [0, height] and pixel centres lie at half-integers.
#include <korm/Point2.h>

#include <QString>

#include <array>
#include <vector>

enum class LensModel {
    SimplePinhole = 0,
    Pinhole = 1,
    SimpleRadial = 2,
    Radial = 3,
    OpenCV = 4,
    OpenCVFisheye = 5,
    FullOpenCV = 6,
    Fov = 7,
    SimpleRadialFisheye = 8,
    RadialFisheye = 9,
    ThinPrismFisheye = 10,
};

// "PINHOLE", ...; "model N" for a number no tool uses.
QString lensModelName(int model);
// The model number of a name, -1 when there is none.
int lensModelNumber(const QString &name);
// Parameters the model takes; -1 for an unknown number.
int lensParameterCount(int model);
// The models whose photographs can be undistorted here.
bool lensSupported(int model);

using Point2d = korm::Point2<double>;

// A supported model with its parameters spread out: focal lengths, principal
// point and the distortion coefficients (unused ones 0).
class Lens {
public:
    // params must hold lensParameterCount(model) values of a supported model.
    Lens(int model, const std::vector<double> &params);

    Point2d project(const Point2d &normalised) const;
    // The normalised point that projects to pixel, found by Newton steps from
    // the pixel's pinhole reading; false when they do not settle.
    bool unproject(const Point2d &pixel, Point2d &normalised) const;

    // A pinhole with square pixels and no distortion whose principal point is
    // within half a pixel of the centre of a width x height picture.
    bool isCentredPinhole(double width, double height) const;

    double fx() const { return m_fx; }
    double fy() const { return m_fy; }
    double cx() const { return m_cx; }
    double cy() const { return m_cy; }

private:
    Point2d distort(double u, double v) const;

    LensModel m_model;
    double m_fx = 0, m_fy = 0, m_cx = 0, m_cy = 0;
    // k1 k2 p1 p2 k3 k4 k5 k6 for the OpenCV models; k1.. in order for the others.
    std::array<double, 8> m_k{};
};
