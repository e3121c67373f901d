/*
 * Turns one camera line of text into a name and numbers and, given the photograph's size, into a
 * shot. parse fills the fields; shot copies them over and has nvmRotation build the rotation from
 * the quaternion.
 */
#include "NvmCamera.h"

#include "NvmText.h"

#include <cmath>

NvmCamera NvmCamera::parse(std::string_view line)
{
    NvmCamera camera;
    std::size_t nameEnd = line.find('\t');
    if (nameEnd == std::string_view::npos)
        nameEnd = line.find(' ');
    // The name is a view into line, not a copy, so the line's text must outlive the camera.
    // Without a separator the whole line becomes the name.
    camera.name = line.substr(0, nameEnd);
    std::size_t from = nameEnd == std::string_view::npos ? line.size() : nameEnd + 1;
    // Each call moves from past the piece it reads, so the assignments below must keep the order
    // of the fields.
    const auto piece = [&] { return nvm::toReal(nvm::nextPiece(line, from, nvm::isWhiteSpace)); };
    camera.focal = piece();
    camera.w = piece();
    camera.x = piece();
    camera.y = piece();
    camera.z = piece();
    camera.center.x = piece();
    camera.center.y = piece();
    camera.center.z = piece();
    return camera;
}

korm::Shotd NvmCamera::shot(const QSize &imageSize) const
{
    korm::Shotd shot;
    shot.FocalMm = focal;
    shot.ViewportPx = {imageSize.width(), imageSize.height()};
    shot.PixelSizeMm = {1, 1};
    // Integer division: a width of 4001 gives 2000, not 2000.5.
    shot.CenterPx = {double(imageSize.width() / 2), double(imageSize.height() / 2)};
    shot.rotation = nvmRotation(w, x, y, z);
    shot.viewpoint = center;
    return shot;
}

namespace {

korm::Matrix44d quaternionRotation(double w, double x, double y, double z)
{
    // The doubled terms are kept in single precision, as the reconstruction's
    // own tools compute them; the sums are done in double.
    const float x2 = float(x + x), y2 = float(y + y), z2 = float(z + z);
    const float wx = float(w * x2), wy = float(w * y2), wz = float(w * z2);
    const float xx = float(x * x2), xy = float(x * y2), xz = float(x * z2);
    const float yy = float(y * y2), yz = float(y * z2), zz = float(z * z2);

    korm::Matrix44d m;
    // These terms make a pure rotation only when w, x, y, z have length 1.
    m(0, 0) = 1.0 - (double(yy) + zz);
    m(0, 1) = double(xy) - wz;
    m(0, 2) = double(xz) + wy;
    m(1, 0) = double(xy) + wz;
    m(1, 1) = 1.0 - (double(xx) + zz);
    m(1, 2) = double(yz) - wx;
    m(2, 0) = double(xz) - wy;
    m(2, 1) = double(yz) + wx;
    m(2, 2) = 1.0 - (double(xx) + yy);
    return m;
}

// Rotation by an angle in degrees about a unit axis.
korm::Matrix44d axisRotation(double degrees, const korm::Point3d &axis)
{
    constexpr double pi = 3.141592653589793;
    const double radians = degrees * pi / 180.0;
    const double c = std::cos(radians), s = std::sin(radians), t = 1.0 - c;
    const double x = axis.x, y = axis.y, z = axis.z;
    korm::Matrix44d m;
    m(0, 0) = t * x * x + c;
    m(0, 1) = t * x * y - s * z;
    m(0, 2) = t * x * z + s * y;
    m(1, 0) = t * x * y + s * z;
    m(1, 1) = t * y * y + c;
    m(1, 2) = t * y * z - s * x;
    m(2, 0) = t * x * z - s * y;
    m(2, 1) = t * y * z + s * x;
    m(2, 2) = t * z * z + c;
    return m;
}

}

korm::Matrix44d nvmRotation(double w, double x, double y, double z)
{
    // The half turn about x is diag(1, -1, -1) up to rounding. Multiplied from the left, it
    // negates the second and third rows, so the quaternion 1 0 0 0 gives that matrix itself.
    return axisRotation(180.0, {1, 0, 0}) * quaternionRotation(w, x, y, z);
}
