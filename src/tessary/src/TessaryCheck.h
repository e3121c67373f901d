#pragma once
// Reading and checking the blocks of a Tessary file as plain functions over
// bytes: nothing in the format protects itself, so every count and offset is
// checked before it sizes an allocation or addresses memory.
#include "Node.h"
#include "PatchEntry.h"
#include "PatchRef.h"
#include "Signature.h"
#include "TessaryHeader.h"

#include <QString>

#include <vector>

namespace tessary {

enum class TessaryFault {
    None,
    UnsupportedVertexLayout,
    UnsupportedFaceLayout,
    NoEntries,
    EntryTableTooLarge,
    EntryTableOverflow,
    IndexTooLarge,
    IndexOverflow,
    IndexSizeMismatch,
    TooFewNodes,
    NodeRangeOutside,
    ChildOutside,
    EntryOutside,
    PatchTooLarge,
    PatchTooShort,
    PatchCountsExceedData,
    FaceIndexOutside,
};

QString faultMessage(TessaryFault fault);

// Bytes of a raw patch of these counts, in 64 bits.
qint64 rawPatchBytes(int nvert, int nface, const Signature &vertex, const Signature &face);

// Layouts, counts and block ranges of a header.
TessaryFault checkHeader(const TessaryHeader &header);

// entryCount * PatchEntry::bytes bytes.
void readEntryTable(const char *data, quint32 entryCount, std::vector<PatchEntry> &entries);

// An index block of size bytes (at least 8): its counts must fill it exactly.
TessaryFault readIndex(const char *data, qint64 size, std::vector<Node> &nodes, std::vector<PatchRef> &patches);

// Node ranges within the references, children within the nodes, entries
// within the table; node 0 and the sink at least.
TessaryFault checkIndex(const std::vector<Node> &nodes, const std::vector<PatchRef> &patches, quint32 entryCount);

// A raw patch of size bytes: counts that its bytes hold and face indices
// below the vertex count.
TessaryFault checkRawPatch(const char *data, qint64 size, const Signature &vertex, const Signature &face);

}
