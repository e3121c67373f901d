#pragma once
// Cuts a polygon, given by its corners in order, into triangles.
#include "korm/Point3.h"

#include <array>
#include <vector>

namespace korm {

using CornerTriangle = std::array<int, 3>;

// Appends triangles of corner indices to `triangles` and returns how many were
// made: n - 2 for a simple polygon, fewer for a degenerate one (no area, or no
// corner left that can be cut off). A quadrilateral always gives two, cut
// along the diagonal that stays inside it. Ear clipping in the polygon's mean
// plane; very large polygons are fanned, which keeps the cost linear.
int triangulatePolygon(const std::vector<Point3f> &corners, std::vector<CornerTriangle> &triangles);

// The fan from corner 0: n - 2 triangles, no geometry needed.
void fanTriangles(int cornerCount, std::vector<CornerTriangle> &triangles);

}
