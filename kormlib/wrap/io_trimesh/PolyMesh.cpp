/*
 * Prepares the arrays of a mesh before and after a reader fills them. The reserve calls get
 * storage and ask for large pages on it, which helps most before records are written. Once the
 * records are in, settle compacts vertices and faces in place, so indices held elsewhere may no
 * longer fit. It leaves bbox alone; updateBoundingBox recomputes that in a separate pass.
 */
#include "PolyMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace korm {

void PolyMesh::clear()
{
    *this = PolyMesh();
}

namespace {

// Asks for large pages over the whole pages inside the given bytes; a hint
// only, ignored where it is not understood.
void adviseLargePages([[maybe_unused]] const void *data, [[maybe_unused]] size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t page = uintptr_t(2) << 20;
    // The start is rounded up and the end down to 2 MiB. For 6 MiB of data at address 3 MiB this
    // advises 4 MiB to 8 MiB; a block holding no whole page gives end <= begin and is passed over.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// `total` is the full size wanted, not an addition. Storage that is already large enough is left
// as it is, without a second hint.
template <class T>
void reserveLarge(std::vector<T> &records, size_t total)
{
    if (total <= records.capacity())
        return;
    records.reserve(total);
    adviseLargePages(records.data(), records.capacity() * sizeof(T));
}

}

void PolyMesh::reserveVertices(size_t total)
{
    reserveLarge(vertices, total);
}

void PolyMesh::reserveFaces(size_t total)
{
    reserveLarge(faces, total);
}

void PolyMesh::updateBoundingBox()
{
    bbox = Box3f();
    for (const CVertex &v : vertices)
        if (!v.isDeleted())
            bbox.add({v.position[0], v.position[1], v.position[2]});
}

namespace {

constexpr uint32_t droppedVertex = UINT32_MAX;

bool isFinite(const CVertex &v)
{
    return std::isfinite(v.position[0]) && std::isfinite(v.position[1]) && std::isfinite(v.position[2]);
}

// Moves the finite vertices to the front. `renumbered` maps old indices to
// new ones (or droppedVertex); it stays empty when every vertex is kept, so
// that big clean clouds pay one scan and no map.
int dropNonFinite(std::vector<CVertex> &vertices, std::vector<uint32_t> &renumbered)
{
    // With vertices good, NaN, good, good the map becomes 0, droppedVertex, 1, 2. `kept` never
    // passes `v`, so the copy down overwrites only slots already examined.
    if (std::all_of(vertices.begin(), vertices.end(), isFinite))
        return 0;
    renumbered.assign(vertices.size(), droppedVertex);
    size_t kept = 0;
    for (size_t v = 0; v < vertices.size(); ++v) {
        if (isFinite(vertices[v])) {
            renumbered[v] = uint32_t(kept);
            vertices[kept++] = vertices[v];
        }
    }
    const int dropped = int(vertices.size() - kept);
    vertices.resize(kept);
    return dropped;
}

}

int PolyMesh::settle(bool keepFaceNormals)
{
    // Taken before the drop, because the map is indexed by the old vertex numbers.
    const size_t readVertices = vertices.size();
    std::vector<uint32_t> renumbered;
    const int dropped = dropNonFinite(vertices, renumbered);
    size_t kept = 0;
    faceCount = 0;
    for (const CFace &read : faces) {
        CFace f = read;
        bool present = true;
        for (uint32_t &v : f.v) {
            // An index past the old vertices has no map entry and stays as it is. It then fails
            // the size test below, as droppedVertex does.
            if (v < readVertices && !renumbered.empty())
                v = renumbered[v];
            present = present && v < vertices.size();
        }
        if (!present)
            continue;
        if (!keepFaceNormals) {
            // Reached only once all three corners are known to exist, since position() does not
            // check its index.
            const Point3f a = position(f.v[0]);
            Point3f n = korm::cross(position(f.v[1]) - a, position(f.v[2]) - a);
            const float length = korm::norm(n);
            if (length > 0)
                n = n * (1 / length);
            f.normal[0] = n.x;
            f.normal[1] = n.y;
            f.normal[2] = n.z;
        }
        // Faces marked deleted stay in the array and are only left out of the count.
        faceCount += !f.isDeleted();
        faces[kept++] = f;
    }
    faces.resize(kept);
    vertexCount = int(std::count_if(vertices.begin(), vertices.end(), [](const CVertex &v) { return !v.isDeleted(); }));
    return dropped;
}

Point3f PolyMesh::position(uint32_t vertex) const
{
    const float *p = vertices[vertex].position;
    return {p[0], p[1], p[2]};
}

}
