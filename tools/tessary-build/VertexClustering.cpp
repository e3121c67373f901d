/*
 * Merges pool vertices that share a grid cell and rebuilds points or triangles on the merged
 * vertices. Both public calls gather members with addMember(); makeClusters() then sorts them by
 * cell, averages each run of equal cells through Mean and records each vertex's cluster in
 * m_cluster. clusterFaces() maps triangle corners through that array. m_members and m_cluster are
 * reused from call to call, so one object cannot serve two calls at once, and m_cluster must be
 * back to unset when a call ends.
 */
#include "VertexClustering.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tessary {

namespace {

constexpr quint32 unset = std::numeric_limits<quint32>::max();

// Floor rather than truncation, so that the cells on both sides of the origin have equal width:
// with origin 0 and step 0.5, 0.7 falls in cell 1 and -0.2 in cell -1, not 0.
std::int64_t gridCell(float coordinate, float origin, double step)
{
    // Far outside vertices (long triangles) still get a cell of their own.
    const double c = std::floor((double(coordinate) - origin) / step);
    // Below the largest int64, about 9.2e18, so a clamped value stays in range for the cast.
    constexpr double limit = 4e18;
    return std::int64_t(std::clamp(c, -limit, limit));
}

bool sameCell(const std::int64_t *a, const std::int64_t *b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Accumulates the members of one cluster in double.
struct Mean {
    double position[3] = {0, 0, 0};
    double normal[3] = {0, 0, 0};
    double colour[4] = {0, 0, 0, 0};
    int count = 0;

    void add(const InputModel &pool, quint32 v)
    {
        for (int k = 0; k < 3; ++k)
            position[k] += pool.positions[v][k];
        if (pool.hasNormals())
            for (int k = 0; k < 3; ++k)
                normal[k] += pool.normals[v][k];
        if (pool.hasColours())
            for (int k = 0; k < 4; ++k)
                colour[k] += pool.colours[v][size_t(k)];
        ++count;
    }

    void appendTo(InputModel &out, bool normals, bool colours) const
    {
        out.positions.emplace_back(float(position[0] / count), float(position[1] / count),
                                   float(position[2] / count));
        if (normals) {
            // Opposed normals can cancel to a zero sum, which has no direction; such a cluster
            // gets the default point instead of a division by zero.
            const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
            out.normals.push_back(length > 0 ? korm::Point3f(float(normal[0] / length), float(normal[1] / length),
                                                             float(normal[2] / length))
                                             : korm::Point3f());
        }
        if (colours) {
            std::array<quint8, 4> c{};
            // A mean of bytes stays within 0 to 255, so the rounded value fits: 10 and 11 average
            // 10.5 and give 11.
            for (int k = 0; k < 4; ++k)
                c[size_t(k)] = quint8(std::lround(colour[k] / count));
            out.colours.push_back(c);
        }
    }
};

}

VertexClustering::VertexClustering(const InputModel &pool) : m_pool(pool), m_cluster(pool.positions.size(), unset) {}

void VertexClustering::addMember(quint32 vertex, quint32 tag, const ClusterGrid &grid)
{
    const korm::Point3f &p = m_pool.positions[vertex];
    Member m{{gridCell(p.x, grid.origin.x, grid.step), gridCell(p.y, grid.origin.y, grid.step),
              gridCell(p.z, grid.origin.z, grid.step)},
             vertex,
             tag};
    m_members.push_back(m);
}

std::vector<quint32> VertexClustering::makeClusters(InputModel &out)
{
    // Stable, so that the first member of a cluster is the first one added.
    std::stable_sort(m_members.begin(), m_members.end(), [](const Member &a, const Member &b) {
        return std::lexicographical_compare(a.cell, a.cell + 3, b.cell, b.cell + 3);
    });
    std::vector<quint32> tags;
    Mean mean;
    for (size_t i = 0; i < m_members.size(); ++i) {
        const Member &m = m_members[i];
        mean.add(m_pool, m.vertex);
        // The number of clusters finished so far is the index of the current one. It is also the
        // index of its vertex in out, because both callers pass an empty model.
        m_cluster[m.vertex] = quint32(tags.size());
        if (i + 1 == m_members.size() || !sameCell(m.cell, m_members[i + 1].cell)) {
            mean.appendTo(out, m_pool.hasNormals(), m_pool.hasColours());
            tags.push_back(unset);
            mean = Mean();
        }
    }
    // The first member in input order names the cluster's tag.
    for (size_t i = 0; i < m_members.size(); ++i) {
        const quint32 c = m_cluster[m_members[i].vertex];
        if (tags[c] == unset)
            tags[c] = m_members[i].tag;
    }
    return tags;
}

void VertexClustering::clusterPoints(const std::vector<quint32> &points, const std::vector<quint32> &tags,
                                     const ClusterGrid &grid, ClusteredGeometry &out)
{
    out = ClusteredGeometry();
    m_members.clear();
    for (size_t i = 0; i < points.size(); ++i)
        addMember(points[i], tags[i], grid);
    out.tags = makeClusters(out.model);
    for (quint32 v : points)
        m_cluster[v] = unset;
}

void VertexClustering::clusterFaces(const std::vector<quint32> &faces, const std::vector<quint32> &tags,
                                    const ClusterGrid &grid, ClusteredGeometry &out)
{
    out = ClusteredGeometry();
    m_members.clear();
    for (size_t i = 0; i < faces.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            const quint32 v = m_pool.faces[size_t(faces[i]) * 3 + size_t(k)];
            // A vertex joins once however many of the faces share it, so it weighs once in the
            // mean.
            if (m_cluster[v] == unset) {
                m_cluster[v] = 0; // seen
                addMember(v, tags[i], grid);
            }
        }
    }
    // Replaces the seen marks with real cluster numbers. The returned tags are dropped because a
    // mesh is tagged per face below.
    makeClusters(out.model);

    // A collapsed triangle, as its clusters rotated so that the smallest comes
    // first (which keeps its orientation), and the face that made it.
    struct Collapsed {
        std::array<quint32, 3> c;
        quint32 face;
    };
    std::vector<Collapsed> collapsed;
    collapsed.reserve(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        std::array<quint32, 3> c;
        for (int k = 0; k < 3; ++k)
            c[size_t(k)] = m_cluster[m_pool.faces[size_t(faces[i]) * 3 + size_t(k)]];
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
            continue;
        // Clusters (5, 2, 7) become (2, 7, 5) and the reversed (5, 7, 2) becomes (2, 5, 7), so
        // triangles facing opposite ways are not merged.
        std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
        collapsed.push_back({c, quint32(i)});
    }
    // Brings equal triangles together. Being stable, it leaves the earliest input face first among
    // them, and that one supplies the tag.
    std::stable_sort(collapsed.begin(), collapsed.end(),
                     [](const Collapsed &a, const Collapsed &b) { return a.c < b.c; });
    for (size_t i = 0; i < collapsed.size(); ++i) {
        if (i > 0 && collapsed[i].c == collapsed[i - 1].c)
            continue;
        out.model.faces.insert(out.model.faces.end(), collapsed[i].c.begin(), collapsed[i].c.end());
        out.tags.push_back(tags[collapsed[i].face]);
    }
    // Resets just the entries this call touched, so the cost follows the faces given and not the
    // size of the pool.
    for (const Member &m : m_members)
        m_cluster[m.vertex] = unset;
}

}
