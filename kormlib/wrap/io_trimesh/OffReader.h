#pragma once
// Reads an OFF file into a PolyMesh. The letters before "OFF" announce what a
// vertex line holds beyond its position: "ST" texture coordinates, "C" colour,
// "N" normal. Polygons are cut into triangles; '#' starts a comment.
#include "PolyMesh.h"
#include "wrap/ply/ByteInput.h"

namespace korm {

namespace off {
enum Code {
    NoError = 0,
    CantOpen = 1,
    InvalidFile = 2,
    NoOffKeyword = 3,
    UnsupportedFormat = 4,
    FaceMoreThan3 = 5,
    HighDimension = 6,
    FaceLessThan3 = 7,
};
}

int readOffMesh(PolyMesh &mesh, ByteInput &in);

}
