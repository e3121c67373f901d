/*
 * Derives the view volume in model coordinates from the GL matrices and viewport. setView() stores
 * them with their product and its inverse; update() must follow, because it unprojects the eight
 * corners of the viewport box through that inverse to get the planes, the eye and the pixel size.
 * outside() then works on those planes alone.
 */
#include "Frustum.h"

#include <korm/MatrixInverse.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

using korm::Point3f;

korm::Matrix44f fromColumns(const float *columns)
{
    korm::Matrix44f m;
    // GL stores columns one after another, so columns[12], the x translation, lands in m(0, 3).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m(r, c) = columns[4 * c + r];
    return m;
}

korm::Matrix44f inverted(const korm::Matrix44f &m)
{
    // The elimination runs in double precision to lose less to rounding; only the result is
    // narrowed to float.
    korm::Matrix44d wide;
    for (int i = 0; i < 16; ++i)
        wide[i] = m[i];
    const korm::Matrix44d inverse = korm::inverseLU(wide);
    korm::Matrix44f result;
    for (int i = 0; i < 16; ++i)
        result[i] = float(inverse[i]);
    return result;
}

// The plane through a, b and c, facing (c - a) x (b - a).
Frustum::Plane planeThrough(const Point3f &a, const Point3f &b, const Point3f &c)
{
    // The order of the points decides which side is inside: swapping b and c flips the normal.
    Point3f n = cross(c - a, b - a);
    n = n * (1.0f / norm(n));
    return {n, dot(n, a)};
}

Point3f midpoint(const Point3f &a, const Point3f &b)
{
    return (a + b) * 0.5f;
}

}

void Frustum::getView()
{
    setView(nullptr, nullptr, nullptr);
}

void Frustum::setView(const float *projectionColumns, const float *modelviewColumns, const int *viewportValues)
{
    float columns[16];
    if (!projectionColumns) {
        glGetFloatv(GL_PROJECTION_MATRIX, columns);
        projectionColumns = columns;
    }
    // Converted before the modelview is fetched, because both fetches share the columns buffer.
    projection = fromColumns(projectionColumns);
    if (!modelviewColumns) {
        glGetFloatv(GL_MODELVIEW_MATRIX, columns);
        modelviewColumns = columns;
    }
    modelview = fromColumns(modelviewColumns);
    if (viewportValues)
        std::copy(viewportValues, viewportValues + 4, viewport);
    else
        glGetIntegerv(GL_VIEWPORT, viewport);
    combined = projection * modelview;
    inverse = inverted(combined);
}

void Frustum::update()
{
    const float x = float(viewport[0]), y = float(viewport[1]);
    const float w = float(viewport[2]), h = float(viewport[3]);
    const Point3f nearBottomLeft = unproject(x, y, 0), farBottomLeft = unproject(x, y, 1);
    const Point3f nearTopLeft = unproject(x, y + h, 0), farTopLeft = unproject(x, y + h, 1);
    const Point3f nearBottomRight = unproject(x + w, y, 0), farBottomRight = unproject(x + w, y, 1);
    const Point3f nearTopRight = unproject(x + w, y + h, 0), farTopRight = unproject(x + w, y + h, 1);

    // The eye is the origin of eye space, so the inverse modelview alone takes it to model space.
    viewPoint = inverted(modelview).project(Point3f());

    // Each triple is ordered so that the normal points inwards; outside() relies on this for its
    // sign.
    planes[Bottom] = planeThrough(nearBottomLeft, farBottomLeft, farBottomRight);
    planes[Right] = planeThrough(nearBottomRight, farBottomRight, farTopRight);
    planes[Top] = planeThrough(nearTopRight, farTopRight, farTopLeft);
    planes[Left] = planeThrough(nearTopLeft, farTopLeft, farBottomLeft);
    planes[Near] = planeThrough(nearTopRight, nearTopLeft, nearBottomLeft);
    planes[Far] = planeThrough(farTopLeft, farTopRight, farBottomRight);

    const Point3f left = midpoint(nearBottomLeft, farBottomLeft);
    const Point3f right = midpoint(nearBottomRight, farBottomRight);
    const Point3f middle = midpoint(left, right);
    // The width of the volume along its bottom edge, halfway between near and far, per unit of
    // distance and per pixel: a width of 2 at distance 4 over 100 pixels gives 2 / (4 * 100) =
    // 0.005.
    resolution = norm(right - left) / (norm(middle - viewPoint) * w);
}

korm::Point3f Frustum::unproject(float x, float y, float z) const
{
    // Maps the viewport to -1..1 on each axis: the left edge gives -1, the centre 0, and depth 0
    // gives -1.
    const Point3f device((x - float(viewport[0])) / (float(viewport[2]) / 2) - 1,
                         (y - float(viewport[1])) / (float(viewport[3]) / 2) - 1, 2 * z - 1);
    return inverse.project(device);
}

float Frustum::outside(const korm::Point3f &center, float radius) const
{
    float distance = 0;
    // Bottom to Left are the first four values of PlaneIndex, so the loop leaves out Near and Far.
    // A centre 5 beyond a plane with radius 2 yields 3; negative results lose to the initial 0.
    for (int i = Bottom; i <= Left; ++i)
        distance = std::max(distance, planes[i].offset - dot(planes[i].normal, center) - radius);
    return distance;
}

}
