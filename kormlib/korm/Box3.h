#pragma once
// An axis-aligned box. The empty box has min (1, 1, 1) and max (-1, -1, -1);
// the first point added makes both corners that point.
#include "Point3.h"

#include <algorithm>

namespace korm {

template <class T>
struct Box3 {
    Point3<T> min{1, 1, 1};
    Point3<T> max{-1, -1, -1};

    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    Point3<T> size() const { return max - min; }
    T diagonal() const { return norm(size()); }
    // The longest of the three sides; x when y is not longer, then z only when longer still.
    T largestSide() const
    {
        const Point3<T> s = size();
        const T xy = s.y < s.x ? s.x : s.y;
        return s.z < xy ? xy : s.z;
    }

    void add(const Point3<T> &p)
    {
        if (isEmpty()) {
            min = max = p;
            return;
        }
        for (int i = 0; i < 3; ++i) {
            min[i] = std::min(min[i], p[i]);
            max[i] = std::max(max[i], p[i]);
        }
    }
};

using Box3f = Box3<float>;
using Box3d = Box3<double>;

}
