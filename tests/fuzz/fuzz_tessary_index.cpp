// A Tessary file as any source might deliver it: the header, entry table and
// index go through the reader's own parse and check functions, and every raw
// patch that lies in the input through the patch check (and, when it passes,
// the face reordering the reader runs on it).
#include <FaceReordering.h>
#include <LittleEndian.h>
#include <TessaryCheck.h>

#include <cstdint>
#include <vector>

using namespace tessary;

namespace {

// A block that a file of size bytes holds, as the file source demands.
bool holds(size_t size, quint64 offset, quint64 length)
{
    return offset <= size && length <= size - offset;
}

void checkPatch(const char *data, const PatchEntry &entry, const TessaryHeader &header)
{
    if (checkRawPatch(data, entry.size, header.vertex, header.face) != TessaryFault::None
        || !header.face.has(Signature::Indices))
        return;
    const int nvert = readLE<quint16>(data);
    const int nface = readLE<quint16>(data + 2);
    std::vector<quint16> faces(size_t(nface) * 3);
    readLE(data + (rawPatchBytes(nvert, nface, header.vertex, header.face) - qint64(nface) * header.face.size()),
           faces.data(), nface * 3);
    reorderFaces(faces.data(), nface, nvert, 24);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size)
{
    const char *data = reinterpret_cast<const char *>(input);
    if (size < size_t(TessaryHeader::bytes))
        return 0;
    const TessaryHeader header = TessaryHeader::fromBytes(data);
    if (checkHeader(header) != TessaryFault::None)
        return 0;
    if (!holds(size, header.entryTableOffset, quint64(header.entryCount) * PatchEntry::bytes))
        return 0;
    std::vector<PatchEntry> entries;
    readEntryTable(data + header.entryTableOffset, header.entryCount, entries);

    if (holds(size, header.indexOffset, header.indexSize)) {
        std::vector<Node> nodes;
        std::vector<PatchRef> patches;
        if (readIndex(data + header.indexOffset, header.indexSize, nodes, patches) == TessaryFault::None)
            checkIndex(nodes, patches, header.entryCount);
    }

    if (header.compressed)
        return 0;
    for (const PatchEntry &entry : entries)
        if (holds(size, entry.fileOffset(), entry.size))
            checkPatch(data + entry.fileOffset(), entry, header);
    return 0;
}
