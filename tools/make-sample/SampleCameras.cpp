/*
 * Places the cameras of the sample on two rings, a low one for the ground photos and a high, wide
 * one for the oblique flight. The constructor draws an eye and a target for each photo, lets
 * lookAt build the camera and timeText the time, and stores the ground photos before the oblique
 * ones. The draws share one random stream, so an extra draw or another ground count changes the
 * photos that follow.
 */
#include "SampleCameras.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

using korm::Point3d;

namespace {

Point3d normalised(const Point3d &p) { return p * (1.0 / korm::norm(p)); }

korm::Shotd pixelCamera(double focalPx, int width, int height)
{
    korm::Shotd camera;
    camera.FocalMm = focalPx;
    camera.ViewportPx = {width, height};
    camera.PixelSizeMm = {1, 1};
    // Integer halves keep the centre on a whole pixel: a width of 321 gives 160.
    camera.CenterPx = {double(width / 2), double(height / 2)};
    return camera;
}

// The rows of the rotation are the camera's axes in world coordinates, so the three must be unit
// vectors at right angles.
void setAxes(korm::Shotd &camera, const Point3d &x, const Point3d &y, const Point3d &z)
{
    const Point3d rows[3] = {x, y, z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            camera.rotation(r, c) = rows[r][c];
}

constexpr double pi = 3.141592653589793;

}

// The camera looks along its own -z, so the z axis is the reversed forward direction. Eye and
// target must differ, and the view must not be vertical: the cross product with world up would be
// zero and normalising it would divide by zero. lookDown sets its axes directly and has no such
// limit.
korm::Shotd SampleCameras::lookAt(const Point3d &eye, const Point3d &target, double focalPx, int width, int height)
{
    korm::Shotd camera = pixelCamera(focalPx, width, height);
    const Point3d forward = normalised(target - eye);
    const Point3d right = normalised(korm::cross(forward, Point3d(0, 1, 0)));
    setAxes(camera, right, korm::cross(right, forward), -forward);
    camera.viewpoint = eye;
    return camera;
}

korm::Shotd SampleCameras::lookDown(const Point3d &centre, double height, double focalPx, int width, int pixelHeight)
{
    korm::Shotd camera = pixelCamera(focalPx, width, pixelHeight);
    setAxes(camera, Point3d(1, 0, 0), Point3d(0, 0, -1), Point3d(0, 1, 0));
    camera.viewpoint = centre + Point3d(0, height, 0);
    return camera;
}

// Four days of a survey campaign, each photo later than the one before.
QString SampleCameras::timeText(int index, int count, SampleRandom &random)
{
    // With 40 photos, index 13 falls on day 1, whose first index is 10, so its slot is 3. Ten
    // slots of 2880 seconds share eight hours from 09:00, which puts the photo at 11:24 plus up to
    // 38 minutes. The random part stays below 0.8 of a slot, so it does not reach the next photo's
    // slot. The count must not be zero.
    const int day = index * 4 / count;
    const int perDay = (count + 3) / 4;
    const int slot = index - (day * count + 3) / 4;
    const int seconds = 9 * 3600 + int((slot + random.unit() * 0.8) * (8.0 * 3600 / perDay));
    const QDateTime when(QDate(2025, 6, 2).addDays(day), QTime(0, 0).addSecs(seconds));
    return when.toString(QStringLiteral("yyyy:MM:dd hh:mm:ss"));
}

SampleCameras::SampleCameras(quint64 seed, const SampleCameraCounts &counts)
{
    SampleRandom random(seed * 131 + 3);
    // The focal lengths scale with the width, so the field of view is the same at other picture
    // sizes: about 61 degrees across for ground photos and 49 for oblique ones.
    const double groundFocal = 0.85 * counts.width, obliqueFocal = 1.1 * counts.width;
    for (int i = 0; i < counts.ground; ++i) {
        // The shift stays under a third of a step, so neighbours keep their order round the
        // circle. With 40 photos a step is 9 degrees and the shift at most 2.7.
        const double angle = 2 * pi * (i + random.between(-0.3, 0.3)) / counts.ground;
        const double radius = random.between(14, 24);
        const Point3d eye(radius * std::cos(angle), random.between(1.5, 1.75), radius * std::sin(angle));
        // Every other photo faces the monument; the rest turn to the buildings behind.
        Point3d target;
        if (i % 2 == 0) {
            target = Point3d(random.between(-1, 1), random.between(3, 8), random.between(-1, 1));
        } else {
            // The target lies 40 from the centre, beyond the largest eye radius of 24, and within
            // 1.2 radians of the camera's own direction, so the camera faces outwards.
            const double away = angle + random.between(-1.2, 1.2);
            target = Point3d(40 * std::cos(away), random.between(4, 10), 40 * std::sin(away));
        }
        SamplePhoto photo;
        photo.name = QStringLiteral("ground_%1").arg(i, 2, 10, QLatin1Char('0'));
        photo.camera = lookAt(eye, target, groundFocal, counts.width, counts.height);
        photo.depth = korm::norm(target - eye);
        photo.time = timeText(i, counts.ground, random);
        m_photos.push_back(photo);
    }
    for (int i = 0; i < counts.oblique; ++i) {
        const double angle = 2 * pi * (i + random.between(-0.2, 0.2)) / counts.oblique;
        const double radius = random.between(55, 65);
        const Point3d eye(radius * std::cos(angle), random.between(35, 45), radius * std::sin(angle));
        const Point3d target(random.between(-8, 8), 0, random.between(-8, 8));
        SamplePhoto photo;
        photo.name = QStringLiteral("oblique_%1").arg(i, 2, 10, QLatin1Char('0'));
        photo.collection = 1;
        photo.camera = lookAt(eye, target, obliqueFocal, counts.width, counts.height);
        photo.depth = korm::norm(target - eye);
        photo.time = timeText(i, counts.oblique, random);
        m_photos.push_back(photo);
    }
}
