/*
 * Writes the file front to back except for its header: open() reserves a zeroed first unit,
 * addPatch() appends a patch and remembers its entry, and finish() appends the entry table and the
 * index, then returns to the start for the header. Offsets are taken from the current file
 * position, so each step must leave it where the next one begins. Failures go through fail(),
 * whose false result callers can return directly.
 */
#include "TessaryFileWriter.h"

#include <LittleEndian.h>
#include <TessaryCheck.h>
#include <TessaryHeader.h>

#include <limits>

namespace tessary {

namespace {

// Rounds up to a multiple of the unit and leaves exact multiples alone: with a unit of 256, 300
// gives 555 / 256 = 2 units, so 512, while 512 stays 512.
qint64 roundUp(qint64 position)
{
    return (position + PatchEntry::offsetUnit - 1) / PatchEntry::offsetUnit * PatchEntry::offsetUnit;
}

}

TessaryFileWriter::TessaryFileWriter(const QString &path, const Signature &vertex, const Signature &face,
                                     bool compressed)
    : m_file(path), m_vertex(vertex), m_face(face), m_compressed(compressed)
{
}

// Keeps the first message when several failures follow one another, and cancels the save so that a
// later commit() cannot replace the target.
bool TessaryFileWriter::fail(const QString &why)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("could not write %1: %2").arg(m_file.fileName(), why);
    m_file.cancelWriting();
    return false;
}

bool TessaryFileWriter::writeAll(const QByteArray &bytes)
{
    return m_file.write(bytes) == bytes.size() || fail(m_file.errorString());
}

// The position must not lie before the current one; a gap of zero writes nothing and succeeds.
bool TessaryFileWriter::padTo(qint64 position)
{
    return writeAll(QByteArray(int(position - m_file.pos()), '\0'));
}

bool TessaryFileWriter::open()
{
    // The header is filled in last; patches start at the first multiple of 256.
    if (!m_file.open(QIODevice::WriteOnly))
        return fail(m_file.errorString());
    return padTo(PatchEntry::offsetUnit);
}

int TessaryFileWriter::addPatch(const QByteArray &bytes, const std::array<float, 3> &center, float radius,
                                const std::array<qint16, 4> &cone)
{
    if (!m_file.isOpen()) {
        fail(QStringLiteral("the file is not open"));
        return -1;
    }
    if (bytes.size() > std::numeric_limits<int>::max()) {
        fail(faultMessage(TessaryFault::PatchTooLarge));
        return -1;
    }
    // A multiple of the unit as long as the earlier calls succeeded, since open() and addPatch()
    // both end with padding; the division below then loses nothing.
    const qint64 position = m_file.pos();
    const qint64 unit = position / PatchEntry::offsetUnit;
    if (unit > qint64(std::numeric_limits<quint32>::max())) {
        fail(QStringLiteral("the patches exceed the largest patch offset"));
        return -1;
    }
    PatchEntry entry;
    entry.offset = quint32(unit);
    entry.size = quint32(bytes.size());
    std::copy(center.begin(), center.end(), entry.center);
    entry.radius = radius;
    std::copy(cone.begin(), cone.end(), entry.cone);
    if (!writeAll(bytes) || !padTo(roundUp(m_file.pos())))
        return -1;
    m_entries.push_back(entry);
    return int(m_entries.size() - 1);
}

bool TessaryFileWriter::finish(const std::vector<Node> &nodes, const std::vector<PatchRef> &patches,
                               const std::array<float, 3> &center, float radius)
{
    if (!m_file.isOpen())
        return fail(QStringLiteral("the file is not open"));
    // Two 32-bit counts, then the nodes and the references. Summed in 64 bits so that the limit is
    // tested before the size is narrowed.
    const quint64 indexSize = 8 + quint64(nodes.size()) * Node::bytes + quint64(patches.size()) * PatchRef::bytes;
    if (indexSize > quint64(std::numeric_limits<int>::max()))
        return fail(faultMessage(TessaryFault::IndexTooLarge));
    TessaryHeader header;
    header.vertex = m_vertex;
    header.face = m_face;
    header.compressed = m_compressed;
    header.entryCount = quint32(m_entries.size());
    header.indexSize = quint32(indexSize);
    std::copy(center.begin(), center.end(), header.center);
    header.radius = radius;
    header.entryTableOffset = quint64(m_file.pos());
    header.indexOffset = header.entryTableOffset + quint64(m_entries.size()) * PatchEntry::bytes;
    TessaryFault fault = checkHeader(header);
    if (fault == TessaryFault::None)
        fault = checkIndex(nodes, patches, header.entryCount);
    if (fault != TessaryFault::None)
        return fail(faultMessage(fault));

    QByteArray table(int(m_entries.size()) * PatchEntry::bytes, Qt::Uninitialized);
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i].toBytes(table.data() + i * PatchEntry::bytes);
    QByteArray index(int(indexSize), Qt::Uninitialized);
    char *p = index.data();
    writeLE(p, quint32(nodes.size()));
    writeLE(p + 4, quint32(patches.size()));
    p += 8;
    for (const Node &node : nodes) {
        node.toBytes(p);
        p += Node::bytes;
    }
    for (const PatchRef &ref : patches) {
        ref.toBytes(p);
        p += PatchRef::bytes;
    }
    QByteArray head(TessaryHeader::bytes, Qt::Uninitialized);
    header.toBytes(head.data());
    if (!writeAll(table) || !writeAll(index))
        return false;
    // The header replaces zeros written by open(), so it must fit in the first unit or it would
    // run into the first patch.
    if (!m_file.seek(0))
        return fail(m_file.errorString());
    if (!writeAll(head))
        return false;
    return m_file.commit() || fail(m_file.errorString());
}

}
