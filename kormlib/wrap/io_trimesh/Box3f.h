#pragma once
// An axis-aligned box. The empty box has min (1, 1, 1) and max (-1, -1, -1);
// the first point added makes both corners that point.
#include "korm/Point3.h"

#include <algorithm>

namespace korm {

struct Box3f {
    Point3f min{1, 1, 1};
    Point3f max{-1, -1, -1};

    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }

    void add(const Point3f &p)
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

}
