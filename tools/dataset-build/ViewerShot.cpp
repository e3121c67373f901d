/*
 * Turns a reconstructed pose into the viewer's camera: viewerShot builds the rotation from the
 * quaternion, flips two of its rows, and takes the position from cameraCentre, which works from
 * the same quaternion.
 */
#include "ViewerShot.h"

#include <cmath>

korm::Matrix44d quaternionMatrix(const std::array<double, 4> &quaternion)
{
    const double length = std::sqrt(quaternion[0] * quaternion[0] + quaternion[1] * quaternion[1]
                                    + quaternion[2] * quaternion[2] + quaternion[3] * quaternion[3]);
    korm::Matrix44d r;
    // A zero or NaN length returns the matrix as constructed, before the divisions below.
    if (!(length > 0))
        return r;
    const double w = quaternion[0] / length, x = quaternion[1] / length, y = quaternion[2] / length,
                 z = quaternion[3] / length;
    r(0, 0) = 1 - 2 * (y * y + z * z);
    r(0, 1) = 2 * (x * y - w * z);
    r(0, 2) = 2 * (x * z + w * y);
    r(1, 0) = 2 * (x * y + w * z);
    r(1, 1) = 1 - 2 * (x * x + z * z);
    r(1, 2) = 2 * (y * z - w * x);
    r(2, 0) = 2 * (x * z - w * y);
    r(2, 1) = 2 * (y * z + w * x);
    r(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

korm::Point3d cameraCentre(const ReconImage &image)
{
    const korm::Matrix44d r = quaternionMatrix(image.q);
    korm::Point3d c;
    // Sums down column i, so this multiplies by the transpose, which is a rotation's inverse.
    for (int i = 0; i < 3; ++i)
        c[i] = -(r(0, i) * image.t.x + r(1, i) * image.t.y + r(2, i) * image.t.z);
    return c;
}

korm::Shotd viewerShot(const ReconImage &image, double focal, int width, int height)
{
    korm::Shotd shot;
    shot.FocalMm = focal;
    shot.ViewportPx = {width, height};
    // With unit pixels, a focal length in pixels can be stored as FocalMm unchanged.
    shot.PixelSizeMm = {1, 1};
    shot.CenterPx = {width / 2.0, height / 2.0};
    const korm::Matrix44d r = quaternionMatrix(image.q);
    // Rows are the camera's axes in the world: y and z turn round.
    for (int c = 0; c < 3; ++c) {
        shot.rotation(0, c) = r(0, c);
        // Negating two rows keeps the determinant, so the result is still a rotation.
        shot.rotation(1, c) = -r(1, c);
        shot.rotation(2, c) = -r(2, c);
    }
    shot.viewpoint = cameraCentre(image);
    return shot;
}
