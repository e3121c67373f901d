/*
 * Sorts item indices into an octree without moving the points themselves. The constructor puts all
 * items in one root cube, then walks the growing cell list; each split regroups the cell's run of
 * the order by octant and appends one child per occupied octant. Since a split permutes only its
 * own run, the runs of its ancestors still hold the same items.
 */
#include "CellTree.h"

#include "korm/Box3.h"

#include <algorithm>
#include <numeric>

namespace tessary {

namespace {

// 0-7: bit 0 set in the upper half along x, bit 1 along y, bit 2 along z.
int octantOf(const korm::Point3f &p, const korm::Point3f &min, float size)
{
    // A point exactly on a middle plane belongs to the upper half: with min.x 0 and size 8, x = 4
    // sets bit 0 and x = 3.9 does not.
    const float half = size / 2;
    return (p.x >= min.x + half ? 1 : 0) | (p.y >= min.y + half ? 2 : 0) | (p.z >= min.z + half ? 4 : 0);
}

}

bool CellTree::Cell::isLeaf() const
{
    return std::all_of(children.begin(), children.end(), [](quint32 c) { return c == none; });
}

CellTree::CellTree(const std::vector<korm::Point3f> &points, quint32 capacity, int maxDepth)
    : m_capacity(capacity), m_maxDepth(maxDepth)
{
    korm::Box3f box;
    for (const korm::Point3f &p : points)
        box.add(p);
    Cell root;
    if (!box.isEmpty()) {
        root.min = box.min;
        root.size = std::max({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
    }
    root.end = quint32(points.size());
    m_order.resize(points.size());
    std::iota(m_order.begin(), m_order.end(), 0u);
    m_scratch.resize(points.size());
    m_octant.resize(points.size());
    m_cells.push_back(root);
    // Children are appended behind the cells still to visit: breadth first.
    for (quint32 i = 0; i < m_cells.size(); ++i)
        if (canSplit(m_cells[i], points))
            split(i, points);
    m_scratch = {};
    m_octant = {};
}

bool CellTree::canSplit(const Cell &cell, const std::vector<korm::Point3f> &points) const
{
    if (cell.count() <= m_capacity || cell.depth >= m_maxDepth)
        return false;
    // The count is above the capacity here, so the run has at least one item to compare with.
    const korm::Point3f &first = points[m_order[cell.begin]];
    return std::any_of(m_order.begin() + cell.begin + 1, m_order.begin() + cell.end,
                       [&](quint32 item) { return points[item] != first; });
}

void CellTree::split(quint32 index, const std::vector<korm::Point3f> &points)
{
    // A copy, because the push_back below may reallocate m_cells.
    const Cell cell = m_cells[index];
    std::array<quint32, octants + 1> start{};
    for (quint32 k = cell.begin; k < cell.end; ++k) {
        m_octant[k] = quint8(octantOf(points[m_order[k]], cell.min, cell.size));
        ++start[m_octant[k] + 1u];
    }
    // Counts were stored one place up, so the sums turn them into start offsets: octants holding
    // 2, 0 and 3 items give 0, 2, 2, 5, and octant 2 fills places 2 to 4 of the run.
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::array<quint32, octants> fill = {};
    for (quint32 k = cell.begin; k < cell.end; ++k)
        m_scratch[cell.begin + start[m_octant[k]] + fill[m_octant[k]]++] = m_order[k];
    std::copy(m_scratch.begin() + cell.begin, m_scratch.begin() + cell.end, m_order.begin() + cell.begin);

    const float half = cell.size / 2;
    for (int o = 0; o < octants; ++o) {
        // An empty octant gets no cell, and its entry in children stays none.
        if (start[o] == start[o + 1])
            continue;
        Cell child;
        child.min = korm::Point3f(cell.min.x + (o & 1 ? half : 0), cell.min.y + (o & 2 ? half : 0),
                                  cell.min.z + (o & 4 ? half : 0));
        child.size = half;
        child.depth = cell.depth + 1;
        child.begin = cell.begin + start[o];
        child.end = cell.begin + start[o + 1];
        m_cells[index].children[o] = quint32(m_cells.size());
        m_cells.push_back(child);
    }
}

}
