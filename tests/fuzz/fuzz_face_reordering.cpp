// Faces of a raw patch as a file may hold them: any indices, any vertex count.
// A reordering that is accepted must be a permutation of the triangles, each
// with its indices in stored order; a refused one must leave them untouched.
//
// Input: vertex count (2 bytes), cache size selector (1 byte), then faces of
// three little-endian u16 indices.
#include <FaceReordering.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int nvert = data[0] | data[1] << 8;
    const int cacheSize = data[2] == 255 ? -1 : data[2];
    const size_t nface = (size - 3) / 6;
    std::vector<std::array<quint16, 3>> stored(nface);
    for (size_t i = 0; i < nface * 3; ++i)
        stored[i / 3][i % 3] = quint16(data[3 + 2 * i] | data[4 + 2 * i] << 8);

    std::vector<std::array<quint16, 3>> faces = stored;
    const bool accepted = tessary::reorderFaces(faces.empty() ? nullptr : faces[0].data(), int(nface), nvert,
                                                cacheSize);
    if (accepted) {
        std::sort(faces.begin(), faces.end());
        std::sort(stored.begin(), stored.end());
    }
    if (faces != stored)
        std::abort();
    return 0;
}
