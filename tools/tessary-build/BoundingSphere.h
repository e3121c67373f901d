#pragma once
// A sphere around points and other spheres, grown from a centre the caller
// chooses (the middle of their box is a good one). The stored result in f32
// encloses everything added although the arithmetic ran in double.
#include "Sphere.h"

namespace tessary {

class BoundingSphere {
public:
    explicit BoundingSphere(const korm::Point3f &center) : m_center(center) {}

    void add(const korm::Point3f &p);
    void add(const Sphere &s);
    Sphere sphere() const;

private:
    double distance(const korm::Point3f &p) const;

    korm::Point3f m_center;
    double m_radius = 0;
};

}
