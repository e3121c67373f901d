#pragma once
// Reads a VMI file, the geometry library's binary dump of a PolyMesh: the
// vertex and face records exactly as they lie in memory, the camera, and
// attribute sections (read and dropped). Faces store their vertices as the
// writer's addresses, which are turned into indices.
//
// Layout (little-endian; a string is a u32 length and its bytes):
//   "FACE_TYPE", u32 n, n component names; "FACE_NUM", u32 face count;
//   "VERTEX_TYPE", u32 n, n component names; "VERTEX_NUM", u32 vertex count;
//   if vertices: u32 address of the vertex array; if faces: u32 (unused);
//   132-byte camera; u32 vertex count; u32 face count; two u32; 24-byte box;
//   vertex records (32 bytes each); face records (64 bytes each);
//   three attribute sections (vertex, face, mesh): label, u32 count, and per
//   attribute its name, u32 element size and data.
#include "PolyMesh.h"
#include "wrap/ply/ByteInput.h"

#include <string>
#include <vector>

namespace korm {

namespace vmi {
enum Code { NoError = 0, VertexSignature = 1, FaceSignature = 2, GeneralFailure = 3 };

// The components that describe a PolyMesh's records.
const std::vector<std::string> &vertexComponents();
const std::vector<std::string> &faceComponents();
}

int readVmiMesh(PolyMesh &mesh, ByteInput &in);

}
