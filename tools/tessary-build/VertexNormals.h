#pragma once
// Per-vertex normals of a triangle mesh: the sum of the faces' cross products
// (so larger faces weigh more), made unit length; zero for a vertex no
// non-degenerate face uses.
#include "korm/Point3.h"

#include <QtGlobal>

#include <vector>

namespace tessary {

std::vector<korm::Point3f> vertexNormals(const std::vector<korm::Point3f> &positions,
                                         const std::vector<quint32> &faces);

}
