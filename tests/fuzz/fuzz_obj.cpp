// The OBJ reader takes any bytes: a result code, never a crash, and a mesh
// whose faces refer only to its own vertices.
#include "MeshFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    meshfuzz::read(korm::MeshFormat::OBJ, data, size);
    return 0;
}
