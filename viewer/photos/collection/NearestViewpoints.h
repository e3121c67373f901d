#pragma once
// The nearest of a set of points to a query point in about log n steps, for
// datasets of many thousands of photographs: a k-d tree over the points'
// indexes, kept in one array (each range's median in its middle, split along
// the range's longest side). Each range keeps its bounding box, so that a
// query far from every point (an aerial camera over a street-level
// collection) still skips most of them. Ties go to
// the lowest index, as a scan in index order would give; a point with a
// coordinate that is not a finite number is never the nearest.
#include <korm/Point3.h>

#include <vector>

class NearestViewpoints {
public:
    void build(const std::vector<korm::Point3f> &points);
    // -1 when no point can be the nearest.
    int nearest(const korm::Point3f &query) const;

private:
    struct Best {
        double squaredDistance;
        int index;
    };
    struct Range {
        korm::Point3f low;
        korm::Point3f high;
        int axis;
    };
    void split(int low, int high);
    void search(const korm::Point3f &query, int low, int high, Best &best) const;

    std::vector<korm::Point3f> m_points;
    // Indexes of the finite points in tree order, and per range the box and
    // axis of the range whose middle is at the same place.
    std::vector<int> m_tree;
    std::vector<Range> m_ranges;
};
