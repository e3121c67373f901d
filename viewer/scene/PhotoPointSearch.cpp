/*
 * Finds the photographs that show one surface point and ranks them by detail. The constructor
 * fixes the point and a facing direction; find then passes each camera through sees, measures
 * those that remain with footprint and returns their indices in ascending order of it.
 */
#include "PhotoPointSearch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

korm::Point3f unit(const korm::Point3f &v)
{
    // A zero vector stays zero instead of causing a division by zero.
    const float length = korm::norm(v);
    return length > 0 ? v * (1 / length) : korm::Point3f();
}

// The world offset v in the camera's frame (the 3 x 3 block of its rotation).
korm::Point3f toCameraFrame(const korm::Shotf &camera, const korm::Point3f &v)
{
    const korm::Matrix44f &r = camera.rotation;
    return {r(0, 0) * v.x + r(0, 1) * v.y + r(0, 2) * v.z, r(1, 0) * v.x + r(1, 1) * v.y + r(1, 2) * v.z,
            r(2, 0) * v.x + r(2, 1) * v.y + r(2, 2) * v.z};
}

float focalPixels(const korm::Shotf &camera)
{
    return camera.FocalMm / camera.PixelSizeMm.x;
}

}

PhotoPointSearch::PhotoPointSearch(const korm::Point3f &point, const korm::Point3f &normal, const korm::Point3f &eye)
    : point(point), facing(korm::norm(normal) > 0 ? unit(normal) : unit(eye - point))
{
}

bool PhotoPointSearch::sees(const korm::Shotf &camera, float depth) const
{
    const korm::Point3f q = toCameraFrame(camera, point - camera.viewpoint);
    // The camera looks along its negative z axis, so a point ahead has a negative q.z. With a
    // depth of 10, points up to 20 ahead pass.
    const float ahead = -q.z;
    if (!(ahead > 0) || (depth > 0 && ahead > depthReach * depth))
        return false;
    const float fx = focalPixels(camera), fy = camera.FocalMm / camera.PixelSizeMm.y;
    if (!(fx > 0 && fy > 0 && std::isfinite(fx) && std::isfinite(fy) && camera.ViewportPx.x > 0 &&
          camera.ViewportPx.y > 0))
        return false;
    // Pixels from the image centre; the comparisons also refuse what is not a number.
    const float x = std::fabs(fx * q.x / ahead), y = std::fabs(fy * q.y / ahead);
    if (!(x <= 0.5f * float(camera.ViewportPx.x) && y <= 0.5f * float(camera.ViewportPx.y)))
        return false;
    const korm::Point3f toCamera = camera.viewpoint - point;
    return korm::dot(toCamera, facing) > grazingCosine * korm::norm(toCamera);
}

float PhotoPointSearch::footprint(const korm::Shotf &camera) const
{
    const korm::Point3f toCamera = camera.viewpoint - point;
    const float distance = korm::norm(toCamera);
    const float cosine = korm::dot(toCamera, facing) / distance;
    // At distance 10 with a focal length of 1000 pixels, a frontal view gives 0.01 and one at 60
    // degrees 0.02. The cosine must be positive, which sees has checked before find calls this.
    return distance / (focalPixels(camera) * cosine);
}

std::vector<int> PhotoPointSearch::find(const QVector<korm::Shotf> &cameras, const QVector<float> &depths) const
{
    std::vector<std::pair<float, int>> seen;
    // Cameras beyond the end of depths get 0, hence no depth limit.
    for (int i = 0; i < cameras.size(); ++i)
        if (sees(cameras[i], i < depths.size() ? depths[i] : 0))
            seen.emplace_back(footprint(cameras[i]), i);
    std::stable_sort(seen.begin(), seen.end(),
                     [](const std::pair<float, int> &a, const std::pair<float, int> &b) { return a.first < b.first; });
    std::vector<int> ids;
    ids.reserve(seen.size());
    for (const auto &s : seen)
        ids.push_back(s.second);
    return ids;
}
