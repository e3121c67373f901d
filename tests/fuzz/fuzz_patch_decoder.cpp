// The patch decoder takes any stream: null, or a patch of exactly the size its
// counts and layout promise whose faces refer only to its own vertices.
//
// Input: one byte choosing the layout (bit 0 normals, bit 1 colours, bit 2 no
// face indices, bit 3 a further 3-byte vertex attribute), then the stream.
#include <PatchDecoder.h>
#include <Signature.h>

#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t layout = data[0];
    tessary::Signature vertex = tessary::Signature::vertex(layout & 1, layout & 2);
    if (layout & 8)
        vertex.attributes[3] = {1, 3};
    const tessary::Signature face = (layout & 4) ? tessary::Signature() : tessary::Signature::face();

    int patchSize = -1;
    const std::unique_ptr<char[]> patch(tessary::decodePatch(reinterpret_cast<const char *>(data + 1),
                                                             int(size - 1), vertex, face, patchSize));
    if (!patch) {
        if (patchSize != 0)
            std::abort();
        return 0;
    }
    const int nvert = qFromLittleEndian<quint16>(patch.get());
    const int nface = qFromLittleEndian<quint16>(patch.get() + 2);
    if (patchSize != 4 + nvert * vertex.size() + nface * face.size())
        std::abort();
    const char *faces = patch.get() + 4 + nvert * vertex.size();
    for (int i = 0; i < 3 * nface; ++i)
        if (qFromLittleEndian<quint16>(faces + 2 * i) >= nvert)
            std::abort();
    // The buffer really holds patchSize bytes: the address sanitizer flags a
    // read past a shorter one.
    volatile char last = patch[size_t(patchSize) - 1];
    (void)last;
    return 0;
}
