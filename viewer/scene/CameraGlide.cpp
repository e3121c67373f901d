/*
 * Computes the camera between two given ones for a moment in time. The constructor fixes the
 * length from the distance between the viewpoints; at() then turns the elapsed share of it into an
 * eased share, which drives both viewpoint and orientation. Nothing changes after construction, so
 * at() may be asked for times in any order.
 */
#include "CameraGlide.h"

#include <QMatrix3x3>
#include <QQuaternion>

#include <algorithm>
#include <cmath>

namespace {

QQuaternion orientation(const korm::Matrix44f &rotation)
{
    QMatrix3x3 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m(r, c) = rotation(r, c);
    return QQuaternion::fromRotationMatrix(m);
}

korm::Matrix44f rotationOf(const QQuaternion &q)
{
    const QMatrix3x3 m = q.normalized().toRotationMatrix();
    korm::Matrix44f rotation;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation(r, c) = m(r, c);
    return rotation;
}

}

CameraGlide::CameraGlide(const korm::Shotf &from, const korm::Shotf &to, float sceneExtent, qint64 startMs)
    : from(from), to(to), startMs(startMs),
      lengthMs(qint64(std::lround(1000 * durationSeconds(korm::norm(to.viewpoint - from.viewpoint), sceneExtent))))
{
}

double CameraGlide::durationSeconds(float distance, float sceneExtent)
{
    // The negated tests also catch NaN. Without a usable extent a real distance takes the longest
    // time; otherwise distance 5 in extent 10 gives 0.4 + 1.1 * 0.5 = 0.95 s.
    if (!(sceneExtent > 0) || !(distance > 0))
        return distance > 0 ? longestSeconds : shortestSeconds;
    const double share = std::min(1.0, double(distance) / double(sceneExtent));
    return shortestSeconds + (longestSeconds - shortestSeconds) * share;
}

double CameraGlide::eased(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // A quarter of the time covers 0.0625 * 2.5, about 0.16 of the way.
    return t * t * (3 - 2 * t);
}

bool CameraGlide::finishedAt(qint64 nowMs) const
{
    return nowMs - startMs >= lengthMs;
}

korm::Shotf CameraGlide::at(qint64 nowMs) const
{
    // Returning the stored camera makes the glide end exactly on it, without rounding from the
    // quaternion conversion.
    if (finishedAt(nowMs))
        return to;
    if (nowMs <= startMs)
        return from;
    const double s = eased(double(nowMs - startMs) / double(lengthMs));
    korm::Shotf camera = to;
    camera.viewpoint = from.viewpoint + (to.viewpoint - from.viewpoint) * float(s);
    camera.rotation = rotationOf(QQuaternion::slerp(orientation(from.rotation), orientation(to.rotation), float(s)));
    return camera;
}
