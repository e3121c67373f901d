/*
 * Splits lists of pool faces or points into patches with their own 16-bit vertex numbering. For
 * faces, m_local maps pool vertices to indices in the current patch, and m_copied records which
 * entries are set. Both must be reset whenever a patch is closed. Points need no such map and are
 * copied in plain chunks.
 */
#include "PatchCutter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessary {

namespace {

// Cannot clash with a real index, as those stay below 65535.
constexpr quint32 unset = std::numeric_limits<quint32>::max();

qint16 normalComponent(float value)
{
    // Both ends map evenly: -1 gives -32767 and 1 gives 32767, so -32768 does not occur.
    return qint16(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767));
}

}

PatchCutter::PatchCutter(const InputModel &pool, int maxFaces)
    : m_pool(pool), m_maxFaces(maxFaces), m_local(pool.positions.size(), unset)
{
}

void PatchCutter::appendVertex(quint32 v, RawPatch &patch) const
{
    const korm::Point3f &p = m_pool.positions[v];
    patch.positions.insert(patch.positions.end(), {p.x, p.y, p.z});
    if (m_pool.hasNormals()) {
        const korm::Point3f &n = m_pool.normals[v];
        patch.normals.insert(patch.normals.end(), {normalComponent(n.x), normalComponent(n.y), normalComponent(n.z)});
    }
    if (m_pool.hasColours())
        patch.colours.insert(patch.colours.end(), m_pool.colours[v].begin(), m_pool.colours[v].end());
}

quint16 PatchCutter::localVertex(quint32 v, RawPatch &patch)
{
    if (m_local[v] == unset) {
        // Taken before appendVertex grows the patch, so the count is the new vertex's index.
        m_local[v] = quint32(patch.vertexCount());
        m_copied.push_back(v);
        appendVertex(v, patch);
    }
    return quint16(m_local[v]);
}

void PatchCutter::forgetCopies()
{
    // Resets just the entries in use, so closing a patch costs its own size and not the pool's.
    for (quint32 v : m_copied)
        m_local[v] = unset;
    m_copied.clear();
}

std::vector<RawPatch> PatchCutter::cutFaces(const quint32 *faces, size_t count)
{
    std::vector<RawPatch> patches;
    RawPatch patch;
    for (size_t i = 0; i < count; ++i) {
        // Three new vertices are assumed even if the face shares some: a patch with 65532 vertices
        // takes another face, one with 65533 is closed.
        const quint32 *corners = &m_pool.faces[size_t(faces[i]) * 3];
        // Room for three new vertices and one more face, or a fresh patch.
        if (patch.faceCount() >= m_maxFaces || patch.vertexCount() + 3 > maxVertices) {
            forgetCopies();
            patches.push_back(std::move(patch));
            patch = RawPatch();
        }
        for (int k = 0; k < 3; ++k)
            patch.faces.push_back(localVertex(corners[k], patch));
    }
    forgetCopies();
    if (patch.faceCount() > 0)
        patches.push_back(std::move(patch));
    return patches;
}

std::vector<RawPatch> PatchCutter::cutPoints(const quint32 *points, size_t count)
{
    std::vector<RawPatch> patches;
    // m_maxFaces must be at least 1, or start would not advance. With a chunk of 65535, 150000
    // points give patches of 65535, 65535 and 18930.
    const size_t chunk = size_t(std::min(m_maxFaces, maxVertices));
    for (size_t start = 0; start < count; start += chunk) {
        RawPatch patch;
        for (size_t i = start; i < std::min(count, start + chunk); ++i)
            appendVertex(points[i], patch);
        patches.push_back(std::move(patch));
    }
    return patches;
}

}
