#include "BoundingSphere.h"

#include <algorithm>
#include <cmath>

namespace tessary {

double BoundingSphere::distance(const korm::Point3f &p) const
{
    const double dx = double(p.x) - m_center.x, dy = double(p.y) - m_center.y, dz = double(p.z) - m_center.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void BoundingSphere::add(const korm::Point3f &p)
{
    m_radius = std::max(m_radius, distance(p));
}

void BoundingSphere::add(const Sphere &s)
{
    m_radius = std::max(m_radius, distance(s.center) + s.radius);
}

Sphere BoundingSphere::sphere() const
{
    // Rounded up with a little room: a reader testing in f32 must find every
    // point inside.
    const float radius = float(m_radius * (1 + 1e-6));
    return {m_center, std::nextafter(radius, INFINITY)};
}

}
