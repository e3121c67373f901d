#pragma once
// Reads an STL file, binary or ASCII (told apart by the file itself), into a
// PolyMesh: three new vertices and one face per facet. Facet normals are not kept.
#include "PolyMesh.h"
#include "wrap/ply/ByteInput.h"

namespace korm {

namespace stl {
enum Code { NoError = 0, CantOpen = 1, PrematureEnd = 2 };
}

// True when the size is the facet count's; otherwise false for a file that
// begins as text does (its name may hold any bytes), else true when a byte
// after the count has its high bit set.
bool isBinaryStl(ByteInput &in);
int readStlMesh(PolyMesh &mesh, ByteInput &in);

}
