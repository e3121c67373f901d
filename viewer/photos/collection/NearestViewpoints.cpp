/*
 * Finds the point nearest to a query with a k-d tree that is stored without links, as an ordering
 * of point indices. build() sorts the indices by recursive halving in split(), and the middle of
 * each range is the node that divides it. search() recomputes the same middles, so both must keep
 * the same formula. m_ranges holds each node's bounding box and axis at that same position, which
 * lets whole ranges be passed over.
 */
#include "NearestViewpoints.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double squaredDistance(const korm::Point3f &a, const korm::Point3f &b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Squared distance from q to the nearest point of the box; 0 inside it.
double squaredDistanceToBox(const korm::Point3f &q, const korm::Point3f &low, const korm::Point3f &high)
{
    double sum = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const double below = double(low[axis]) - q[axis], above = double(q[axis]) - high[axis];
        const double outside = std::max({below, above, 0.0});
        sum += outside * outside;
    }
    return sum;
}

}

void NearestViewpoints::build(const std::vector<korm::Point3f> &points)
{
    m_points = points;
    m_tree.clear();
    // Points with a NaN or infinite coordinate stay out of the tree, as NaN would break the
    // ordering nth_element relies on. They remain in m_points, so results are still the caller's
    // indices.
    for (int i = 0; i < int(points.size()); ++i)
        if (std::isfinite(points[i].x) && std::isfinite(points[i].y) && std::isfinite(points[i].z))
            m_tree.push_back(i);
    m_ranges.assign(m_tree.size(), Range{});
    split(0, int(m_tree.size()));
}

// The median along the range's longest side goes to the middle of
// [low, high), the smaller ones before it, the larger ones after.
void NearestViewpoints::split(int low, int high)
{
    if (low >= high)
        return;
    Range range{m_points[m_tree[low]], m_points[m_tree[low]], 0};
    for (int k = low + 1; k < high; ++k)
        for (int axis = 0; axis < 3; ++axis) {
            range.low[axis] = std::min(range.low[axis], m_points[m_tree[k]][axis]);
            range.high[axis] = std::max(range.high[axis], m_points[m_tree[k]][axis]);
        }
    const korm::Point3f extent = range.high - range.low;
    range.axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    // For [0, 7) the middle is 3, leaving [0, 3) and [4, 7); for two entries the upper half is
    // empty.
    const int middle = low + (high - low) / 2, axis = range.axis;
    m_ranges[std::size_t(middle)] = range;
    std::nth_element(m_tree.begin() + low, m_tree.begin() + middle, m_tree.begin() + high,
                     [this, axis](int a, int b) { return m_points[a][axis] < m_points[b][axis]; });
    split(low, middle);
    split(middle + 1, high);
}

void NearestViewpoints::search(const korm::Point3f &query, int low, int high, Best &best) const
{
    if (low >= high)
        return;
    const int middle = low + (high - low) / 2;
    const Range &range = m_ranges[std::size_t(middle)];
    // Nothing in the box can be nearer; one as near may still win on its index.
    if (squaredDistanceToBox(query, range.low, range.high) > best.squaredDistance)
        return;
    const int index = m_tree[middle];
    const double d = squaredDistance(query, m_points[index]);
    if (d < best.squaredDistance || (d == best.squaredDistance && index < best.index))
        best = {d, index};
    // The query's own side goes first: it tends to lower the best distance early, so that the
    // other side's box is more often ruled out.
    const bool lowFirst = query[range.axis] < m_points[index][range.axis];
    search(query, lowFirst ? low : middle + 1, lowFirst ? middle : high, best);
    search(query, lowFirst ? middle + 1 : low, lowFirst ? high : middle, best);
}

int NearestViewpoints::nearest(const korm::Point3f &query) const
{
    // An empty tree leaves the index at -1, and so does a query with a NaN or infinite coordinate,
    // since no distance then compares below infinity.
    Best best{std::numeric_limits<double>::infinity(), -1};
    search(query, 0, int(m_tree.size()), best);
    return best.index;
}
