#pragma once
// Reads a PLY file into a PolyMesh: vertices with position, normal, colour and
// flags; faces (polygons cut into triangles), triangle strips and range grids;
// the camera; texture names from the comments. Edges are checked and dropped.
#include "PolyMesh.h"
#include "wrap/ply/ByteInput.h"

namespace korm {

// Returns a PLY result code (ply::Code); the mesh keeps what was read before a failure.
int readPlyMesh(PolyMesh &mesh, ByteInput &in);

}
