/*
 * Maps between normalised image points and pixels for the supported lens models. A lens spreads
 * its parameters into common fields once; projecting then bends the point and applies focal
 * lengths and principal point, while the inverse has no closed form here and is found by bending
 * trial points until they meet the target.
 */
#include "LensModel.h"

#include <cmath>

namespace {

struct ModelInfo {
    const char *name;
    int parameters;
};

// A row's index is its model number, so the order must match the LensModel enum; a row inserted in
// the middle would renumber those after it.
constexpr ModelInfo models[] = {
    {"SIMPLE_PINHOLE", 3}, {"PINHOLE", 4}, {"SIMPLE_RADIAL", 4},         {"RADIAL", 5},
    {"OPENCV", 8},         {"OPENCV_FISHEYE", 8}, {"FULL_OPENCV", 12},   {"FOV", 5},
    {"SIMPLE_RADIAL_FISHEYE", 4}, {"RADIAL_FISHEYE", 5}, {"THIN_PRISM_FISHEYE", 12},
};
constexpr int modelCount = int(sizeof(models) / sizeof(models[0]));

}

QString lensModelName(int model)
{
    if (model >= 0 && model < modelCount)
        return QLatin1String(models[model].name);
    return QStringLiteral("model %1").arg(model);
}

int lensModelNumber(const QString &name)
{
    for (int i = 0; i < modelCount; ++i)
        if (name == QLatin1String(models[i].name))
            return i;
    return -1;
}

int lensParameterCount(int model) { return model >= 0 && model < modelCount ? models[model].parameters : -1; }

// Relies on the supported models being numbered 0 to 6 without a gap. distort has no formula for
// the higher ones and would return their points unbent.
bool lensSupported(int model) { return model >= 0 && model <= int(LensModel::FullOpenCV); }

Lens::Lens(int model, const std::vector<double> &p) : m_model(LensModel(model))
{
    // These models share one focal length, so coefficients start at index 3: {1000, 500, 400, 0.1}
    // gives fx = fy = 1000, centre (500, 400) and m_k[0] = 0.1. The others start at index 4, and
    // FULL_OPENCV's 12 values fill m_k exactly.
    switch (m_model) {
    case LensModel::SimplePinhole:
    case LensModel::SimpleRadial:
    case LensModel::Radial:
        m_fx = m_fy = p[0];
        m_cx = p[1];
        m_cy = p[2];
        for (std::size_t i = 3; i < p.size(); ++i)
            m_k[i - 3] = p[i];
        break;
    default:
        m_fx = p[0];
        m_fy = p[1];
        m_cx = p[2];
        m_cy = p[3];
        for (std::size_t i = 4; i < p.size(); ++i)
            m_k[i - 4] = p[i];
        break;
    }
}

Point2d Lens::distort(double u, double v) const
{
    const double r2 = u * u + v * v;
    const auto &k = m_k;
    switch (m_model) {
    case LensModel::SimpleRadial:
        return {u * (1 + k[0] * r2), v * (1 + k[0] * r2)};
    case LensModel::Radial: {
        const double radial = 1 + k[0] * r2 + k[1] * r2 * r2;
        return {u * radial, v * radial};
    }
    case LensModel::OpenCV:
    case LensModel::FullOpenCV: {
        double radial = 1 + k[0] * r2 + k[1] * r2 * r2;
        if (m_model == LensModel::FullOpenCV) {
            const double r6 = r2 * r2 * r2;
            // With k[4] to k[7] at 0 the divisor is 1 and this equals the plain OpenCV polynomial.
            radial = (radial + k[4] * r6) / (1 + k[5] * r2 + k[6] * r2 * r2 + k[7] * r6);
        }
        const double uv = u * v;
        return {u * radial + 2 * k[2] * uv + k[3] * (r2 + 2 * u * u),
                v * radial + 2 * k[3] * uv + k[2] * (r2 + 2 * v * v)};
    }
    case LensModel::OpenCVFisheye: {
        const double r = std::sqrt(r2);
        // On the axis thetaD / r would be 0 / 0; its limit is 1, so the point stays as it is.
        if (r < 1e-12)
            return {u, v};
        // The radius becomes the angle from the axis: with zero coefficients, r = 1 (45 degrees)
        // maps to about 0.785.
        const double theta = std::atan(r), t2 = theta * theta;
        const double thetaD = theta * (1 + t2 * (k[0] + t2 * (k[1] + t2 * (k[2] + t2 * k[3]))));
        return {u * thetaD / r, v * thetaD / r};
    }
    default:
        return {u, v};
    }
}

Point2d Lens::project(const Point2d &n) const
{
    const Point2d d = distort(n.x, n.y);
    return {m_fx * d.x + m_cx, m_fy * d.y + m_cy};
}

bool Lens::unproject(const Point2d &pixel, Point2d &normalised) const
{
    const Point2d target((pixel.x - m_cx) / m_fx, (pixel.y - m_cy) / m_fy);
    // Without distortion this start is already the answer, and the first pass returns it.
    Point2d n = target;
    constexpr double step = 1e-7;
    for (int iteration = 0; iteration < 50; ++iteration) {
        const Point2d d = distort(n.x, n.y);
        const double ex = d.x - target.x, ey = d.y - target.y;
        if (std::fabs(ex) < 1e-12 && std::fabs(ey) < 1e-12) {
            normalised = n;
            return true;
        }
        // The Jacobian by forward differences: the models are smooth where they are valid.
        const Point2d du = distort(n.x + step, n.y), dv = distort(n.x, n.y + step);
        const double a = (du.x - d.x) / step, b = (dv.x - d.x) / step;
        const double c = (du.y - d.y) / step, e = (dv.y - d.y) / step;
        const double det = a * e - b * c;
        // A Jacobian this close to singular cannot be inverted usefully: the step would be huge or
        // not a number.
        if (!std::isfinite(det) || std::fabs(det) < 1e-12)
            return false;
        // The inverse of (a b; c e) times the error. Both lines use the error taken before the
        // step, so their order does not matter.
        n.x -= (e * ex - b * ey) / det;
        n.y -= (a * ey - c * ex) / det;
        if (!std::isfinite(n.x) || !std::isfinite(n.y))
            return false;
    }
    // After 50 steps a looser limit applies: 1e-9 is a millionth of a pixel at a focal length of
    // 1000. The point is written even when this returns false, so callers must go by the result.
    const Point2d d = distort(n.x, n.y);
    normalised = n;
    return std::fabs(d.x - target.x) < 1e-9 && std::fabs(d.y - target.y) < 1e-9;
}

bool Lens::isCentredPinhole(double width, double height) const
{
    // A fisheye bends rays even with all its coefficients 0.
    const bool pinhole = m_model != LensModel::OpenCVFisheye && m_k == std::array<double, 8>{};
    // For a picture 4000 wide, cx may lie from 1999.5 to 2000.5; the focal lengths must be exactly
    // equal.
    return pinhole && m_fx == m_fy && std::fabs(m_cx - width / 2) <= 0.5 && std::fabs(m_cy - height / 2) <= 0.5;
}
