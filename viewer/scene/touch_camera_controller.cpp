#include "touch_camera_controller.h"

#include <korm/MatrixInverse.h>

#include <cmath>

namespace {

// Yaw and pitch use pi at different precisions; the turns depend on it.
constexpr float yawPi = 3.1415927f;
constexpr double pitchPi = 3.14159265358979323846;

korm::Matrix44d toDouble(const korm::Matrix44f &m)
{
    korm::Matrix44d d;
    for (int i = 0; i < 16; ++i)
        d[i] = m[i];
    return d;
}

// Rotation by `angle` radians about `axis` (right-handed), from the unit
// quaternion (cos(angle/2), sin(angle/2) * axis / |axis|). A zero axis gives
// no rotation rather than a matrix of NaNs.
korm::Matrix44f rotationAbout(const korm::Point3f &axis, double angle)
{
    korm::Matrix44f m;
    const double length = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    if (length == 0)
        return m;
    const double s = std::sin(angle / 2) / length;
    const double w = std::cos(angle / 2);
    const double x = axis.x * s, y = axis.y * s, z = axis.z * s;
    m(0, 0) = float(1 - 2 * (y * y + z * z));
    m(0, 1) = float(2 * (x * y - w * z));
    m(0, 2) = float(2 * (x * z + w * y));
    m(1, 0) = float(2 * (x * y + w * z));
    m(1, 1) = float(1 - 2 * (x * x + z * z));
    m(1, 2) = float(2 * (y * z - w * x));
    m(2, 0) = float(2 * (x * z - w * y));
    m(2, 1) = float(2 * (y * z + w * x));
    m(2, 2) = float(1 - 2 * (x * x + y * y));
    return m;
}

}

touch_camera_controller::touch_camera_controller(const korm::Shotf &camera, float step, bool fixedUp)
    : camera_controller(camera), m_step(step), m_fixedUp(fixedUp)
{
    clock.start();
}

void touch_camera_controller::set(const korm::Shotf &camera)
{
    stopAnimation();
    camera_controller::set(camera);
}

void touch_camera_controller::animateTo(const korm::Shotf &camera, float extent)
{
    glide.emplace(m_current, camera, extent, clock.elapsed());
}

void touch_camera_controller::advance()
{
    if (!glide)
        return;
    const qint64 now = clock.elapsed();
    m_current = glide->at(now);
    if (glide->finishedAt(now))
        glide.reset();
}

void touch_camera_controller::move(MoveMode mode, float a, float b, float c)
{
    stopAnimation();
    if (mode == MoveMode::Translate)
        translate(a, b, c);
    else
        turn(a, b);
}

void touch_camera_controller::translate(float right, float forward, float up)
{
    // The offset is added to the viewpoint in camera coordinates (where the
    // viewpoint is the origin and the camera looks along -z) and taken back to
    // the world through the inverse of the world-to-camera transform.
    korm::Matrix44d toViewpoint;
    toViewpoint(0, 3) = -double(m_current.viewpoint.x);
    toViewpoint(1, 3) = -double(m_current.viewpoint.y);
    toViewpoint(2, 3) = -double(m_current.viewpoint.z);
    const korm::Matrix44d worldToCamera = toDouble(m_current.rotation) * toViewpoint;
    const korm::Point3d offset(double(m_step * right), double(m_step * up), -double(m_step * forward));
    const korm::Matrix44d cameraToWorld = korm::inverseLU(worldToCamera);
    // A rotation with an all-zero row has no inverse; moving would throw the
    // viewpoint to the origin.
    if (cameraToWorld == korm::Matrix44d::zero())
        return;
    const korm::Point3d moved = cameraToWorld.project(offset);
    m_current.viewpoint = korm::Point3f(float(moved.x), float(moved.y), float(moved.z));
}

void touch_camera_controller::turn(float horizontal, float vertical)
{
    const korm::Point3f up = m_fixedUp ? m_upAxis : m_current.axis(1);
    const korm::Point3f right = m_current.axis(0);
    const double yaw = horizontal * 0.2 * yawPi / 180;
    korm::Matrix44f turned = m_current.rotation * rotationAbout(up, yaw);
    if (horizontal == 0) {
        const double pitch = -vertical * 0.05 * pitchPi / 180;
        turned = turned * rotationAbout(right, pitch);
    }
    m_current.rotation = turned;
}
