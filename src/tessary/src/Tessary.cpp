/*
 * Loads the tables of a Tessary file and then, on request, its single patches. open asks for the
 * header, and dataLoaded checks each block that arrives and requests the next: header, entry
 * table, index, then Ready. Only one block is outstanding at a time, described by m_requestOffset
 * and m_requestSize. With a local file the whole chain runs nested inside open, with a URL it goes
 * on after open returns. loadPatch refuses to work before Ready, because it relies on the checked
 * header and entry table.
 */
#include "Tessary.h"

#include "FaceReordering.h"
#include "FileSource.h"
#include "HttpRequest.h"
#include "HttpSource.h"
#include "LittleEndian.h"
#include "PatchDecoder.h"
#include "TessaryCheck.h"

#include <QDebug>

#include <cstring>
#include <limits>

namespace tessary {

namespace {

constexpr int vertexCacheSize = 24;

}

Tessary::Tessary() = default;

// Tokens go first: giving back an undecoded patch needs the source, and finding its block needs
// the entry table.
Tessary::~Tessary()
{
    for (TessaryToken *t : tokens) {
        if (t && t->data)
            unloadPatch(t);
        delete t;
    }
    delete source;
}

bool Tessary::open(const QString &name, bool readOnly)
{
    m_name = name;
    m_failed = false;
    const bool http = isHttpUrl(name);
    delete source;
    source = http ? static_cast<DataSource *>(new HttpSource(name)) : new FileSource(name);
    connect(source, &DataSource::loaded, this, &Tessary::dataLoaded);
    state = HeaderRequested;
    if (!source->open(readOnly))
        return false;
    request(0, TessaryHeader::bytes);
    if (http)
        return true;
    // A file source has delivered every block, or refused one, by now.
    if (state != Ready && !m_failed)
        fail(QStringLiteral("the block of %1 bytes at %2 could not be read").arg(m_requestSize).arg(m_requestOffset));
    return state == Ready;
}

// The block is noted before load is called, since a file source delivers it to dataLoaded before
// load returns.
void Tessary::request(quint64 offset, int size)
{
    m_requestOffset = offset;
    m_requestSize = size;
    source->load(offset, size, true);
}

// Leaves state where it was, below Ready, so loadPatch keeps refusing; m_failed makes dataLoaded
// ignore anything that still arrives.
void Tessary::fail(const QString &reason)
{
    m_failed = true;
    disconnect(source, &DataSource::loaded, this, &Tessary::dataLoaded);
    qDebug().noquote() << QStringLiteral("invalid Tessary file %1: %2").arg(m_name, reason);
}

void Tessary::dataLoaded(char *mem, int size)
{
    if (state == Ready || m_failed)
        return;
    const quint64 offset = m_requestOffset;
    const int requested = m_requestSize;
    bool ok = mem && size == requested;
    if (!ok)
        fail(QStringLiteral("%1 bytes arrived for the block of %2 bytes at %3").arg(size).arg(requested).arg(offset));
    else if (state == HeaderRequested)
        ok = readHeader(mem);
    else if (state == EntriesRequested)
        readEntryTable(mem, m_header.entryCount, entries);
    else
        ok = readIndex(mem);
    // The block goes back to the source whether or not it passed; the readers have copied what
    // they keep.
    source->drop(mem, offset, requested, false);
    if (!ok)
        return;

    if (state == HeaderRequested) {
        // The state moves on before the request, because a file source re-enters dataLoaded from
        // inside it and the state selects the reader. The casts to int hold since checkHeader has
        // limited both block sizes.
        state = EntriesRequested;
        request(m_header.entryTableOffset, int(m_header.entryCount * PatchEntry::bytes));
    } else if (state == EntriesRequested) {
        state = IndexRequested;
        request(m_header.indexOffset, int(m_header.indexSize));
    } else {
        state = Ready;
        emit ready();
        disconnect(source, &DataSource::loaded, this, &Tessary::dataLoaded);
    }
}

bool Tessary::readHeader(const char *mem)
{
    const TessaryHeader fields = TessaryHeader::fromBytes(mem);
    const TessaryFault fault = checkHeader(fields);
    if (fault != TessaryFault::None) {
        fail(faultMessage(fault));
        return false;
    }
    std::memcpy(header.data(), mem, header.size());
    m_header = fields;
    return true;
}

bool Tessary::readIndex(const char *mem)
{
    TessaryFault fault = tessary::readIndex(mem, m_header.indexSize, nodes, patches);
    if (fault == TessaryFault::None)
        fault = checkIndex(nodes, patches, m_header.entryCount);
    if (fault == TessaryFault::None)
        return true;
    // Both lists are emptied so that no unchecked node or reference stays behind.
    nodes.clear();
    patches.clear();
    fail(faultMessage(fault));
    return false;
}

TessaryToken *Tessary::token(unsigned entry)
{
    if (entry >= tokens.size())
        tokens.resize(size_t(entry) + 1, nullptr);
    TessaryToken *&slot = tokens[entry];
    if (!slot)
        slot = new TessaryToken(this, entry);
    return slot;
}

// The token is written only at the very end, so each failure before that leaves it unchanged. A
// compressed block returns to the source right after decoding and the decoded array takes its
// place; an uncompressed block is itself kept as the patch.
int Tessary::loadPatch(TessaryToken *token)
{
    if (state != Ready || token->entry >= entries.size())
        return -1;
    const PatchEntry &entry = entries[token->entry];
    const auto refuse = [&](TessaryFault fault) {
        qDebug().noquote()
            << QStringLiteral("could not load patch %1 of %2: %3").arg(token->entry).arg(m_name, faultMessage(fault));
        return -1;
    };
    if (entry.size > quint32(std::numeric_limits<int>::max()))
        return refuse(TessaryFault::PatchTooLarge);
    const int entrySize = int(entry.size);
    char *data = source->load(entry.fileOffset(), entrySize, false);
    if (!data)
        return -1;
    qint64 patchSize = entrySize;
    if (m_header.compressed) {
        int decodedSize = 0;
        char *decoded = decodePatch(data, entrySize, m_header.vertex, m_header.face, decodedSize);
        source->drop(data, entry.fileOffset(), entrySize, false);
        if (!decoded) {
            qDebug().noquote() << QStringLiteral("could not decode patch %1 of %2").arg(token->entry).arg(m_name);
            return -1;
        }
        data = decoded;
        patchSize = decodedSize;
    }
    const TessaryFault fault = checkRawPatch(data, patchSize, m_header.vertex, m_header.face);
    if (fault != TessaryFault::None) {
        releasePatch(data, entry);
        return refuse(fault);
    }
    const int nvert = readLE<quint16>(data);
    const int nface = readLE<quint16>(data + 2);
    // What is accounted is the size the counts call for, not the stored size. 100 vertices of 22
    // bytes and 150 faces of 6 give 4 + 2200 + 900 = 3104, even if the entry is longer; the faces
    // then start at 2204.
    const qint64 rawSize = rawPatchBytes(nvert, nface, m_header.vertex, m_header.face);
    if (m_header.face.has(Signature::Indices) && nface > 0) {
        // The faces may sit at an odd offset: reorder a copy, never a cast pointer.
        char *faceBytes = data + (rawSize - qint64(nface) * m_header.face.size());
        std::vector<quint16> faces(size_t(nface) * 3);
        readLE(faceBytes, faces.data(), nface * 3);
        if (reorderFaces(faces.data(), nface, nvert, vertexCacheSize))
            writeLE(faceBytes, faces.data(), nface * 3);
    }
    token->data = data;
    token->size = int(rawSize);
    return token->size;
}

// The offset and size handed back must be those of the load, so the entry has to be the one the
// patch was read with.
void Tessary::releasePatch(char *data, const PatchEntry &entry)
{
    if (m_header.compressed)
        delete[] data;
    else
        source->drop(data, entry.fileOffset(), int(entry.size), false);
}

// Returns the same number loadPatch did, which keeps the RAM accounts balanced. Clearing data
// makes a second call return 0 instead of freeing the patch twice.
int Tessary::unloadPatch(TessaryToken *token)
{
    if (!token->data)
        return 0;
    releasePatch(token->data, entries[token->entry]);
    token->data = nullptr;
    return token->size;
}

}
