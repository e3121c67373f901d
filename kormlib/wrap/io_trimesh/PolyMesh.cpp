#include "PolyMesh.h"

#include <algorithm>
#include <cmath>

namespace korm {

void PolyMesh::clear()
{
    *this = PolyMesh();
}

void PolyMesh::updateCounts()
{
    vertexCount = int(std::count_if(vertices.begin(), vertices.end(), [](const CVertex &v) { return !v.isDeleted(); }));
    faceCount = int(std::count_if(faces.begin(), faces.end(), [](const CFace &f) { return !f.isDeleted(); }));
}

void PolyMesh::updateBoundingBox()
{
    bbox = Box3f();
    for (const CVertex &v : vertices)
        if (!v.isDeleted())
            bbox.add({v.position[0], v.position[1], v.position[2]});
}

void PolyMesh::updateFaceNormals()
{
    for (CFace &f : faces) {
        const Point3f a = position(f.v[0]);
        const Point3f e1 = position(f.v[1]) - a;
        const Point3f e2 = position(f.v[2]) - a;
        Point3f n = korm::cross(e1, e2);
        const float length = korm::norm(n);
        if (length > 0)
            n = n * (1 / length);
        f.normal[0] = n.x;
        f.normal[1] = n.y;
        f.normal[2] = n.z;
    }
}

void PolyMesh::dropDanglingFaces()
{
    const size_t n = vertices.size();
    faces.erase(std::remove_if(faces.begin(), faces.end(),
                               [n](const CFace &f) { return f.v[0] >= n || f.v[1] >= n || f.v[2] >= n; }),
                faces.end());
}

int PolyMesh::dropNonFiniteVertices()
{
    const auto isFinite = [](const CVertex &v) {
        return std::isfinite(v.position[0]) && std::isfinite(v.position[1]) && std::isfinite(v.position[2]);
    };
    // Scanner clouds are big and mostly clean: nothing is renumbered unless needed.
    if (std::all_of(vertices.begin(), vertices.end(), isFinite))
        return 0;
    constexpr uint32_t dropped = UINT32_MAX;
    std::vector<uint32_t> renumbered(vertices.size(), dropped);
    size_t kept = 0;
    for (size_t v = 0; v < vertices.size(); ++v) {
        if (isFinite(vertices[v])) {
            renumbered[v] = uint32_t(kept);
            vertices[kept++] = vertices[v];
        }
    }
    const int count = int(vertices.size() - kept);
    vertices.resize(kept);
    size_t keptFaces = 0;
    for (CFace &f : faces) {
        for (uint32_t &v : f.v)
            v = renumbered[v];
        if (f.v[0] != dropped && f.v[1] != dropped && f.v[2] != dropped)
            faces[keptFaces++] = f;
    }
    faces.resize(keptFaces);
    return count;
}

Point3f PolyMesh::position(uint32_t vertex) const
{
    const float *p = vertices[vertex].position;
    return {p[0], p[1], p[2]};
}

}
