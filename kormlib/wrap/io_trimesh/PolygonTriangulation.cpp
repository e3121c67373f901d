/*
 * Turns a polygon into triangles of corner indices. Triangles and very large polygons go straight
 * to a fan; the rest are projected to a plane as counter-clockwise points, which the sign tests in
 * splitQuad and clipEars rely on. Triangles are appended, so the caller's list may already hold
 * others.
 */
#include "PolygonTriangulation.h"

#include <cmath>

namespace korm {

namespace {

// Beyond this many corners ear clipping (cubic at worst) gives way to a fan.
constexpr int earClippingLimit = 256;

struct Planar {
    double x, y;
};

// Twice the signed area of a, b, c: positive when they turn counter-clockwise, zero when they lie
// on one line.
double cross(const Planar &a, const Planar &b, const Planar &c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Needs a, b, c counter-clockwise. Points on the border count as inside.
bool inside(const Planar &p, const Planar &a, const Planar &b, const Planar &c)
{
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// The corners in the plane that the Newell normal is most aligned with,
// oriented counter-clockwise. False when the polygon has no area.
bool projected(const std::vector<Point3f> &corners, std::vector<Planar> &points)
{
    double n[3] = {0, 0, 0};
    const size_t count = corners.size();
    for (size_t i = 0; i < count; ++i) {
        const Point3f &a = corners[i];
        const Point3f &b = corners[(i + 1) % count];
        // Summed over all edges, this gives a normal whose length is twice the area, so a few
        // collinear corners do not spoil it.
        n[0] += double(a.y - b.y) * double(a.z + b.z);
        n[1] += double(a.z - b.z) * double(a.x + b.x);
        n[2] += double(a.x - b.x) * double(a.y + b.y);
    }
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(n[i]) > std::fabs(n[axis]))
            axis = i;
    // Written as a negation so that a NaN sum is refused along with a zero one.
    if (!(std::fabs(n[axis]) > 0))
        return false;
    // Taking the axes in cyclic order keeps the orientation; a negative normal component is made
    // up for by mirroring the second coordinate.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const double flip = n[axis] > 0 ? 1 : -1;
    points.resize(count);
    for (size_t i = 0; i < count; ++i)
        points[i] = {double(corners[i][u]), flip * double(corners[i][v])};
    return true;
}

int splitQuad(const std::vector<Planar> &p, std::vector<CornerTriangle> &triangles)
{
    // A negative turn at corner 1 or 3 puts diagonal 0-2 outside. For (0,0), (1,1), (4,0), (0,4)
    // the first cross is -4, so the cut runs 1-3. Empty points, from a quad without area, take
    // 0-2.
    if (!p.empty() && (cross(p[0], p[1], p[2]) < 0 || cross(p[2], p[3], p[0]) < 0)) {
        triangles.push_back({0, 1, 3});
        triangles.push_back({1, 2, 3});
    } else {
        triangles.push_back({0, 1, 2});
        triangles.push_back({0, 2, 3});
    }
    return 2;
}

bool isEar(const std::vector<Planar> &p, const std::vector<int> &ring, size_t i)
{
    const size_t n = ring.size();
    const int a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
    if (!(cross(p[size_t(a)], p[size_t(b)], p[size_t(c)]) > 0))
        return false;
    // Corners are told apart by index, so another corner at the same place as a, b or c still
    // blocks the ear.
    for (int k : ring)
        if (k != a && k != b && k != c && inside(p[size_t(k)], p[size_t(a)], p[size_t(b)], p[size_t(c)]))
            return false;
    return true;
}

int clipEars(const std::vector<Planar> &p, std::vector<CornerTriangle> &triangles)
{
    std::vector<int> ring(p.size());
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = int(i);
    int made = 0;
    size_t i = 0;
    while (ring.size() > 3) {
        size_t tried = 0;
        while (tried < ring.size() && !isEar(p, ring, i)) {
            i = (i + 1) % ring.size();
            ++tried;
        }
        // A full round without an ear ends the work; the triangles made so far stay in the list.
        if (tried == ring.size())
            return made;
        const size_t n = ring.size();
        triangles.push_back({ring[(i + n - 1) % n], ring[i], ring[(i + 1) % n]});
        ++made;
        ring.erase(ring.begin() + std::ptrdiff_t(i));
        // Steps back to the corner before the one removed, whose angle has just changed. Removing
        // entry 0 of five leaves four and gives i = 3.
        i = (i + ring.size() - 1) % ring.size();
    }
    if (cross(p[size_t(ring[0])], p[size_t(ring[1])], p[size_t(ring[2])]) > 0) {
        triangles.push_back({ring[0], ring[1], ring[2]});
        ++made;
    }
    return made;
}

}

void fanTriangles(int cornerCount, std::vector<CornerTriangle> &triangles)
{
    for (int i = 1; i + 1 < cornerCount; ++i)
        triangles.push_back({0, i, i + 1});
}

int triangulatePolygon(const std::vector<Point3f> &corners, std::vector<CornerTriangle> &triangles)
{
    const int n = int(corners.size());
    if (n < 3)
        return 0;
    if (n == 3 || n > earClippingLimit) {
        fanTriangles(n, triangles);
        return n - 2;
    }
    std::vector<Planar> points;
    const bool flat = projected(corners, points);
    if (n == 4)
        return splitQuad(flat ? points : std::vector<Planar>(), triangles);
    return flat ? clipEars(points, triangles) : 0;
}

}
