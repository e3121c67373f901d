#pragma once
// The materials of an OBJ material library ("newmtl" and its statements), as
// far as a PolyMesh can show them: the diffuse colour and the diffuse texture.
#include "wrap/ply/ByteInput.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korm {

struct ObjMaterial {
    std::string name;
    uint8_t diffuse[4] = {255, 255, 255, 255};
    std::string texture; // "map_Kd", empty if none
};

// A colour channel given as a real 0..1, rounded to a byte; NaN gives 0.
uint8_t unitToByte(float value);

// Appends the library's materials; "Ka", "Ks", "d", "Tr", "Ns", "illum" and
// "map_Ka" are read and dropped.
void readObjMaterials(ByteInput &in, std::vector<ObjMaterial> &materials);

}
