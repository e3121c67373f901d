/*
 * Moves a mesh in place, computing in double and rounding to float when storing.
 */
#include "ModelPlacement.h"

#include <cmath>

void transformModel(tessary::InputModel &model, const korm::Matrix44d &m)
{
    for (korm::Point3f &p : model.positions) {
        const korm::Point3d moved = m.project(korm::Point3d(p.x, p.y, p.z));
        p = korm::Point3f(float(moved.x), float(moved.y), float(moved.z));
    }
    for (korm::Point3f &n : model.normals) {
        double turned[3];
        for (int r = 0; r < 3; ++r)
            turned[r] = m(r, 0) * n.x + m(r, 1) * n.y + m(r, 2) * n.z;
        // Dividing by the turned length removes the similarity's uniform scale and leaves the
        // rotation. A zero normal has no direction and is left alone.
        const double length = std::sqrt(turned[0] * turned[0] + turned[1] * turned[1] + turned[2] * turned[2]);
        if (length > 0)
            n = korm::Point3f(float(turned[0] / length), float(turned[1] / length), float(turned[2] / length));
    }
}
