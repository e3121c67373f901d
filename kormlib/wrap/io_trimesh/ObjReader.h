#pragma once
// Reads a Wavefront OBJ file into a PolyMesh: "v" (optionally with a colour),
// "vt", "vn", "f" and "q" with polygons cut into triangles, "mtllib" and
// "usemtl". A material's diffuse colour becomes the colour of the vertices of
// the faces that use it, unless the vertex has its own colour; its diffuse
// texture is collected by name.
#include "PolyMesh.h"
#include "wrap/ply/ByteInput.h"

#include <QString>

namespace korm {

namespace obj {
// The message of a code is row code / 2 of the table; odd codes mark a
// condition after which reading went on.
enum Code {
    NoError = 0,
    MaterialLibraryMissing = 3,
    MaterialMissing = 5,
    TextureMissing = 7,
    RepeatedIndex = 9,
    CantOpen = 10,
    PrematureEnd = 12,
    Aborted = 14,
    NoVertexField = 16,
    NoFaceField = 18,
    ShortVertex = 20,
    ShortTexCoord = 22,
    ShortNormal = 24,
    ShortFace = 26,
    BadVertexIndex = 28,
    BadTexCoordIndex = 30,
};
}

// Material libraries and textures are looked up in `folder`; with an empty
// folder no other file is read (libraries count as missing, textures are
// not checked).
int readObjMesh(PolyMesh &mesh, ByteInput &in, const QString &folder);

}
