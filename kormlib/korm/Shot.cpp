/*
 * Converts between world and camera coordinates and moves a camera by a similarity. The formulas
 * take the rotation's transpose as its inverse, so its 3 x 3 block must stay orthonormal.
 */
#include "Shot.h"

#include <cmath>

namespace korm {

template <class T>
Matrix44<T> Shot<T>::cameraToWorld() const
{
    Matrix44<T> translation;
    translation(0, 3) = viewpoint.x;
    translation(1, 3) = viewpoint.y;
    translation(2, 3) = viewpoint.z;
    // The transpose turns camera axes back to world axes first, then the translation moves the
    // camera's origin onto the viewpoint.
    return translation * rotation.transposed();
}

template <class T>
Point3<T> Shot<T>::toCameraFrame(const Point3<T> &p) const
{
    const Point3<T> d = p - viewpoint;
    return Point3<T>(dot(axis(0), d), dot(axis(1), d), dot(axis(2), d));
}

template <class T>
std::array<Point3<T>, 4> Shot<T>::imageRectangle(T d) const
{
    // Similar triangles: 6000 pixels of 0.006 mm are 36 mm, so with a 36 mm focal length the image
    // is 10 wide at distance 10. FocalMm must not be 0.
    const T w = d * T(ViewportPx.x) * PixelSizeMm.x / FocalMm;
    const T h = d * T(ViewportPx.y) * PixelSizeMm.y / FocalMm;
    return {Point3<T>(-w / 2, h / 2, -d), Point3<T>(w / 2, h / 2, -d),
            Point3<T>(w / 2, -h / 2, -d), Point3<T>(-w / 2, -h / 2, -d)};
}

template <class T>
void Shot<T>::applySimilarity(const Matrix44<T> &m)
{
    viewpoint = m.project(viewpoint);
    Matrix44<T> linear = m;
    linear(0, 3) = linear(1, 3) = linear(2, 3) = 0;
    // The first row's length stands for the whole scale, so m must scale uniformly. Scaling by 2
    // doubles the viewpoint, and dividing by 2 leaves the rotation orthonormal.
    const T scale = std::sqrt(m(0, 0) * m(0, 0) + m(0, 1) * m(0, 1) + m(0, 2) * m(0, 2));
    rotation = (rotation * linear.transposed()) * (T(1) / scale);
}

template <class T>
bool Shot<T>::operator==(const Shot &o) const
{
    return FocalMm == o.FocalMm && ViewportPx == o.ViewportPx && PixelSizeMm == o.PixelSizeMm
        && CenterPx == o.CenterPx && distortionCenterPx == o.distortionCenterPx
        && distortionK == o.distortionK && projectionKind == o.projectionKind
        && rotation == o.rotation && viewpoint == o.viewpoint;
}

template struct Shot<float>;
template struct Shot<double>;

}
