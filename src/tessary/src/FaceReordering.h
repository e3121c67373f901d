#pragma once
// Puts the triangles of one patch in an order that keeps recently used vertices
// in a post-transform vertex cache of cacheSize entries (Tipsify: fan around a
// vertex, then move to a recent neighbour that still has triangles).
//
// faces holds nface triangles of three vertex indices each. On success the
// triangles are permuted in place, each keeping its three indices in stored
// order. The call refuses, and leaves faces untouched, when cacheSize <= 0,
// nface <= 0, nvert < 4, an index is not below nvert, or a vertex is used by
// more than 255 triangles (and for face counts beyond 32-bit corner counters,
// far above the 65535 of a patch).
#include <QtGlobal>

namespace tessary {

bool reorderFaces(quint16 *faces, int nface, int nvert, int cacheSize);

}
