/*
 * Checks the sizes, counts and indices read from a file before they are used to request, allocate
 * or draw. The functions build on one another: checkHeader limits the entry count and block sizes
 * that readEntryTable and readIndex then work with, and checkIndex tests the lists readIndex has
 * filled. checkRawPatch stands apart and judges one uncompressed or decoded patch at a time. They
 * keep no state and report the first fault they meet, which faultMessage turns into text.
 */
#include "TessaryCheck.h"

#include "LittleEndian.h"

#include <limits>

namespace tessary {

namespace {

// Data sources take a block's size as an int, so no block may be larger than this.
constexpr quint64 maxRequest = quint64(std::numeric_limits<int>::max());

// A block that a data source can be asked for and whose end is a file position.
bool blockFits(quint64 offset, quint64 size)
{
    // Subtracting from the limit avoids the overflow that offset + size could have. The size
    // itself must not exceed the limit or the subtraction wraps, so callers compare it with
    // maxRequest first.
    return offset <= quint64(std::numeric_limits<qint64>::max()) - size;
}

}

QString faultMessage(TessaryFault fault)
{
    switch (fault) {
    case TessaryFault::None:
        return QStringLiteral("no fault");
    case TessaryFault::UnsupportedVertexLayout:
        return QStringLiteral("the vertex layout is not 3 f32 positions with optional 3 s16 normals "
                              "and 4 byte colours");
    case TessaryFault::UnsupportedFaceLayout:
        return QStringLiteral("the face layout is not 3 16-bit vertex indices");
    case TessaryFault::NoEntries:
        return QStringLiteral("the file has no patch entries");
    case TessaryFault::EntryTableTooLarge:
        return QStringLiteral("the patch entry count is too large");
    case TessaryFault::EntryTableOverflow:
        return QStringLiteral("the patch entry table lies beyond any file position");
    case TessaryFault::IndexTooLarge:
        return QStringLiteral("the index size is too large or too small");
    case TessaryFault::IndexOverflow:
        return QStringLiteral("the index lies beyond any file position");
    case TessaryFault::IndexSizeMismatch:
        return QStringLiteral("the index size does not match its node and reference counts");
    case TessaryFault::TooFewNodes:
        return QStringLiteral("the index has fewer than two nodes (the root and the sink)");
    case TessaryFault::NodeRangeOutside:
        return QStringLiteral("a node's patch references lie outside the reference list");
    case TessaryFault::ChildOutside:
        return QStringLiteral("a patch reference names a node beyond the node count");
    case TessaryFault::EntryOutside:
        return QStringLiteral("a patch reference names an entry beyond the entry count");
    case TessaryFault::PatchTooLarge:
        return QStringLiteral("the patch size is too large");
    case TessaryFault::PatchTooShort:
        return QStringLiteral("the patch is shorter than its counts");
    case TessaryFault::PatchCountsExceedData:
        return QStringLiteral("the patch's vertices and faces need more bytes than it holds");
    case TessaryFault::FaceIndexOutside:
        return QStringLiteral("a face names a vertex beyond the patch's vertex count");
    }
    // Reached only by a value that is none of the enumerators. With no default case, compilers can
    // warn when a new fault is left without a message.
    return QString();
}

// The leading 4 bytes are the two 16-bit counts. Sums are made in 64 bits and only then compared
// with the size at hand.
qint64 rawPatchBytes(int nvert, int nface, const Signature &vertex, const Signature &face)
{
    return 4 + qint64(nvert) * vertex.size() + qint64(nface) * face.size();
}

TessaryFault checkHeader(const TessaryHeader &header)
{
    if (!header.vertex.isDrawableVertex())
        return TessaryFault::UnsupportedVertexLayout;
    if (!header.face.isDrawableFace())
        return TessaryFault::UnsupportedFaceLayout;
    if (header.entryCount == 0)
        return TessaryFault::NoEntries;
    // Widened before multiplying: a 32-bit product could wrap to a small size and let a huge entry
    // count through.
    const quint64 tableSize = quint64(header.entryCount) * PatchEntry::bytes;
    if (tableSize > maxRequest)
        return TessaryFault::EntryTableTooLarge;
    if (!blockFits(header.entryTableOffset, tableSize))
        return TessaryFault::EntryTableOverflow;
    // The index opens with two 32-bit counts, so it can't be shorter than 8 bytes; a shorter one
    // is reported under the same fault as one too large.
    if (header.indexSize < 8 || header.indexSize > maxRequest)
        return TessaryFault::IndexTooLarge;
    if (!blockFits(header.indexOffset, header.indexSize))
        return TessaryFault::IndexOverflow;
    return TessaryFault::None;
}

// Relies on the caller for both bounds: data must hold entryCount whole records, and the count
// must have passed checkHeader, since the table is allocated from it.
void readEntryTable(const char *data, quint32 entryCount, std::vector<PatchEntry> &entries)
{
    entries.resize(entryCount);
    for (quint32 i = 0; i < entryCount; ++i)
        entries[i] = PatchEntry::fromBytes(data + qint64(i) * PatchEntry::bytes);
}

TessaryFault readIndex(const char *data, qint64 size, std::vector<Node> &nodes, std::vector<PatchRef> &patches)
{
    if (size < 8)
        return TessaryFault::IndexSizeMismatch;
    const quint32 nodeCount = readLE<quint32>(data);
    const quint32 refCount = readLE<quint32>(data + 4);
    // Believed only when the block holds exactly that many records.
    if (8 + quint64(nodeCount) * Node::bytes + quint64(refCount) * PatchRef::bytes != quint64(size))
        return TessaryFault::IndexSizeMismatch;
    // Allocation waits until the counts match the block, so a corrupt count cannot ask for
    // gigabytes. Until then the caller's lists are untouched.
    nodes.resize(nodeCount);
    patches.resize(refCount);
    const char *p = data + 8;
    for (Node &node : nodes) {
        node = Node::fromBytes(p);
        p += Node::bytes;
    }
    for (PatchRef &ref : patches) {
        ref = PatchRef::fromBytes(p);
        p += PatchRef::bytes;
    }
    return TessaryFault::None;
}

TessaryFault checkIndex(const std::vector<Node> &nodes, const std::vector<PatchRef> &patches, quint32 entryCount)
{
    if (nodes.size() < 2)
        return TessaryFault::TooFewNodes;
    // A node owns the references first up to but not including last, so last may equal the list's
    // size and an empty range is valid. With 10 references, 7 to 10 passes and 7 to 11 fails.
    for (const Node &node : nodes)
        if (node.first > node.last || node.last > patches.size())
            return TessaryFault::NodeRangeOutside;
    for (const PatchRef &ref : patches) {
        if (ref.node >= nodes.size())
            return TessaryFault::ChildOutside;
        if (ref.patch >= entryCount)
            return TessaryFault::EntryOutside;
    }
    return TessaryFault::None;
}

TessaryFault checkRawPatch(const char *data, qint64 size, const Signature &vertex, const Signature &face)
{
    if (size < 4)
        return TessaryFault::PatchTooShort;
    const int nvert = readLE<quint16>(data);
    const int nface = readLE<quint16>(data + 2);
    const qint64 needed = rawPatchBytes(nvert, nface, vertex, face);
    // Surplus bytes after the faces are accepted; only a shortage is a fault.
    if (needed > size)
        return TessaryFault::PatchCountsExceedData;
    if (!face.has(Signature::Indices))
        return TessaryFault::None;
    // The faces are the last part of the needed bytes, so their start is found by counting back
    // from that end, not from the end of the buffer.
    const char *faces = data + (needed - qint64(nface) * face.size());
    for (qint64 i = 0, n = qint64(nface) * 3; i < n; ++i)
        if (readLE<quint16>(faces + 2 * i) >= nvert)
            return TessaryFault::FaceIndexOutside;
    return TessaryFault::None;
}

}
