/*
 * Adds each face's cross product to its three corners, then scales the sums to unit length. The
 * direction follows the order of a face's indices, and every index must be below positions.size(),
 * since none is checked here.
 */
#include "VertexNormals.h"

#include <cmath>

namespace tessary {

std::vector<korm::Point3f> vertexNormals(const std::vector<korm::Point3f> &positions,
                                         const std::vector<quint32> &faces)
{
    // Sums in double: a vertex shared by many tiny faces loses nothing.
    std::vector<korm::Point3d> sums(positions.size());
    for (size_t f = 0; f + 2 < faces.size(); f += 3) {
        const korm::Point3f &a = positions[faces[f]];
        const korm::Point3f e1 = positions[faces[f + 1]] - a;
        const korm::Point3f e2 = positions[faces[f + 2]] - a;
        // Its length is twice the triangle's area: edges (2, 0, 0) and (0, 3, 0) give (0, 0, 6).
        const korm::Point3d cross(double(e1.y) * e2.z - double(e1.z) * e2.y, double(e1.z) * e2.x - double(e1.x) * e2.z,
                                  double(e1.x) * e2.y - double(e1.y) * e2.x);
        for (int k = 0; k < 3; ++k)
            sums[faces[f + k]] = sums[faces[f + k]] + cross;
    }
    std::vector<korm::Point3f> normals(positions.size());
    for (size_t v = 0; v < sums.size(); ++v) {
        const korm::Point3d &s = sums[v];
        const double length = korm::norm(s);
        // Faces that cancel out also sum to zero; the normal then keeps its default value.
        if (length > 0)
            normals[v] = korm::Point3f(float(s.x / length), float(s.y / length), float(s.z / length));
    }
    return normals;
}

}
