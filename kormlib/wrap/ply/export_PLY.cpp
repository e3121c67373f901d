/*
 * Turns strided vertex columns and index arrays into a PLY stream. The mask and the columns
 * present are reduced to a Layout, which drives the header text, the binary record size and the
 * column walk, so the three must agree on order and width. Header, vertices, faces and edges then
 * pass in that order through one BlockWriter, which remembers a failed write until the closing
 * flush reports it. Binary vertices skip the block when the caller's memory already matches the
 * file.
 */
#include "export_PLY.h"

#include <QFile>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <memory>

namespace korm::ply {

namespace {

bool selected(int mask, int capability, bool present)
{
    return present && (mask & capability) != 0;
}

// The record layout chosen by the mask, worked out once per file.
struct Layout {
    bool normal, flags, color, quality, radius, texCoord;

    Layout(const MeshView &mesh, int mask)
        : normal(selected(mask, Normal, mesh.normal.present())),
          flags(selected(mask, Flags, mesh.flags.present())),
          color(selected(mask, Color, mesh.color.present())),
          quality(selected(mask, Quality, mesh.quality.present())),
          radius(selected(mask, Radius, mesh.radius.present())),
          texCoord(selected(mask, TexCoord, mesh.texCoord.present()))
    {
    }

    // Must equal the sum of valueBytes over the columns forEachColumn visits, because the record
    // loop reserves and advances by this size. Normals and colour, for example, give 12 + 12 + 4 =
    // 28 bytes; with everything selected it is 48.
    std::size_t binaryVertexSize() const
    {
        return 12 + (normal ? 12 : 0) + (flags ? 4 : 0) + (color ? 4 : 0) + (quality ? 4 : 0) + (radius ? 4 : 0)
             + (texCoord ? 8 : 0);
    }
};

// Collects the file in large blocks so that it sees few, big writes. Records
// are assembled in place: room() hands out space for one, advance() keeps it.
class BlockWriter {
public:
    explicit BlockWriter(QFile &file) : m_file(file), m_block(new char[blockSize]) {}

    // Needs size <= blockSize. The space is not reserved until advance(), and the pointer holds
    // only until the next call that may flush.
    char *room(std::size_t size)
    {
        if (m_used + size > blockSize)
            flush();
        return m_block.get() + m_used;
    }

    void advance(std::size_t size) { m_used += size; }

    void bytes(const char *data, std::size_t size)
    {
        while (size > 0) {
            // room() cannot hand out more than one block, so longer data is cut into pieces.
            const std::size_t part = std::min(size, blockSize);
            std::memcpy(room(part), data, part);
            advance(part);
            data += part;
            size -= part;
        }
    }

    // One ASCII number; every value but the first on a line gets a leading blank.
    template <class Number>
    void text(Number value, bool first)
    {
        // 32 bytes hold the blank and the longest int, unsigned or float that is written here.
        char *out = room(32);
        char *end = out;
        if (!first)
            *end++ = ' ';
        // Without a precision, to_chars gives the shortest text that reads back as the same value,
        // whatever the locale.
        end = std::to_chars(end, out + 32, value).ptr;
        advance(std::size_t(end - out));
    }

    void endLine() { bytes("\n", 1); }

    // A large run of bytes goes to the file as it is, without the block.
    void direct(const char *data, std::size_t size)
    {
        // The pending block goes first, otherwise these bytes would overtake what was written
        // before them.
        if (flush() && size > 0 && m_file.write(data, qint64(size)) != qint64(size))
            m_failed = true;
    }

    bool flush()
    {
        if (m_used > 0 && m_file.write(m_block.get(), qint64(m_used)) != qint64(m_used))
            m_failed = true;
        // Emptied even after a failure, so room() can always hand out space; m_failed keeps the
        // loss on record.
        m_used = 0;
        return !m_failed;
    }

private:
    static constexpr std::size_t blockSize = std::size_t(1) << 20;
    QFile &m_file;
    std::unique_ptr<char[]> m_block;
    std::size_t m_used = 0;
    bool m_failed = false;
};

template <class T, int N>
char *putLittleEndian(char *out, const Column<T, N> &column, std::size_t vertex)
{
    // Works on raw bytes, so neither the column nor the packed output needs to be aligned for T.
    qToLittleEndian<T>(column.address(vertex), N, out);
    return out + N * sizeof(T);
}

// Calls visit with the position column and then every selected one, in file order.
template <class Visit>
void forEachColumn(const MeshView &mesh, const Layout &layout, Visit &&visit)
{
    visit(mesh.position);
    if (layout.normal)
        visit(mesh.normal);
    if (layout.flags)
        visit(mesh.flags);
    if (layout.color)
        visit(mesh.color);
    if (layout.quality)
        visit(mesh.quality);
    if (layout.radius)
        visit(mesh.radius);
    if (layout.texCoord)
        visit(mesh.texCoord);
}

// The caller's array when it already holds the binary records back to back:
// a little-endian machine, every selected column at its place in the record,
// and one record per stride.
const char *recordsInPlace(const MeshView &mesh, const Layout &layout)
{
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return nullptr;
    const std::size_t size = layout.binaryVertexSize();
    const auto *base = static_cast<const char *>(mesh.position.data);
    std::size_t offset = 0;
    bool inPlace = true;
    // Each column must start where the previous ones end. With normals and colour the offsets are
    // 0, 12 and 24, and every stride must be 28; a gap, another order or a separate array leads to
    // the record-by-record path.
    forEachColumn(mesh, layout, [&](const auto &column) {
        inPlace = inPlace && column.stride == size && column.data == base + offset;
        offset += column.valueBytes;
    });
    return inPlace ? base : nullptr;
}

void writeBinaryVertices(BlockWriter &out, const MeshView &mesh, const Layout &layout)
{
    const std::size_t size = layout.binaryVertexSize();
    if (const char *records = recordsInPlace(mesh, layout)) {
        out.direct(records, size * mesh.vertexCount);
        return;
    }
    for (std::size_t i = 0; i < mesh.vertexCount; ++i) {
        char *p = out.room(size);
        // p moves through the record from column to column and ends size bytes after its start.
        forEachColumn(mesh, layout, [&](const auto &column) { p = putLittleEndian(p, column, i); });
        out.advance(size);
    }
}

// The caller shares first across all columns of a vertex, so only the very first value on the line
// goes without a leading blank.
template <class T, int N>
void putText(BlockWriter &out, const Column<T, N> &column, std::size_t vertex, bool &first)
{
    for (int k = 0; k < N; ++k) {
        // Bytes are written as numbers, not characters.
        if constexpr (sizeof(T) == 1)
            out.text(unsigned(column.at(vertex, k)), first);
        else
            out.text(column.at(vertex, k), first);
        first = false;
    }
}

void writeAsciiVertices(BlockWriter &out, const MeshView &mesh, const Layout &layout)
{
    for (std::size_t i = 0; i < mesh.vertexCount; ++i) {
        bool first = true;
        forEachColumn(mesh, layout, [&](const auto &column) { putText(out, column, i, first); });
        out.endLine();
    }
}

// Faces are lists with a byte count; edges are plain index pairs.
void writeIndexRecords(BlockWriter &out, const std::int32_t *indices, std::size_t records, int perRecord,
                       bool withCount, bool binary)
{
    // A binary face takes 1 + 3 * 4 = 13 bytes, an edge 2 * 4 = 8. In ASCII a face reads "3 0 1 2"
    // and an edge "0 1". With zero records the index pointer is never read, so it may be null.
    const std::size_t countSize = withCount ? 1 : 0;
    const std::size_t size = countSize + std::size_t(perRecord) * 4;
    for (std::size_t r = 0; r < records; ++r) {
        const std::int32_t *record = indices + r * std::size_t(perRecord);
        if (binary) {
            char *p = out.room(size);
            if (withCount)
                *p = char(perRecord);
            qToLittleEndian<std::int32_t>(record, perRecord, p + countSize);
            out.advance(size);
            continue;
        }
        if (withCount)
            out.text(perRecord, true);
        // After a count, even the first index needs its blank.
        for (int k = 0; k < perRecord; ++k)
            out.text(record[k], k == 0 && !withCount);
        out.endLine();
    }
}

}

// Property blocks follow the order of forEachColumn(), with types as wide as the column values.
std::string plyHeader(const MeshView &mesh, int mask, bool binary)
{
    const Layout layout(mesh, mask);
    std::string h = "ply\n";
    h += binary ? "format binary_little_endian 1.0\n" : "format ascii 1.0\n";
    h += "comment KORMLIB generated\n";
    h += "element vertex " + std::to_string(mesh.vertexCount) + '\n';
    h += "property float x\nproperty float y\nproperty float z\n";
    if (layout.normal)
        h += "property float nx\nproperty float ny\nproperty float nz\n";
    if (layout.flags)
        h += "property int flags\n";
    if (layout.color)
        h += "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n";
    if (layout.quality)
        h += "property float quality\n";
    if (layout.radius)
        h += "property float radius\n";
    if (layout.texCoord)
        h += "property float texture_u\nproperty float texture_v\n";
    // The face element is declared even with a count of 0, while edges are declared only when
    // there are some; in both cases zero records add nothing to the body.
    h += "element face " + std::to_string(mesh.faceCount) + '\n';
    h += "property list uchar int vertex_indices\n";
    if (mesh.edgeCount > 0) {
        h += "element edge " + std::to_string(mesh.edgeCount) + '\n';
        h += "property int vertex1\nproperty int vertex2\n";
    }
    h += "end_header\n";
    return h;
}

int export_PLY(const QString &fileName, const MeshView &mesh, int mask, bool binary)
{
    QFile file(fileName);
    // Truncation discards an existing file's content as soon as the open succeeds.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return CannotCreate;

    BlockWriter out(file);
    const std::string header = plyHeader(mesh, mask, binary);
    out.bytes(header.data(), header.size());
    // The same mesh and mask as in plyHeader(), so the body matches the declared properties.
    const Layout layout(mesh, mask);
    if (binary)
        writeBinaryVertices(out, mesh, layout);
    else
        writeAsciiVertices(out, mesh, layout);
    writeIndexRecords(out, mesh.faces, mesh.faceCount, 3, true, binary);
    writeIndexRecords(out, mesh.edges, mesh.edgeCount, 2, false, binary);
    // BlockWriter has no flushing destructor, so its last block must be pushed out here, before
    // QFile's own buffer. This is also where any earlier write failure surfaces.
    if (!out.flush() || !file.flush())
        return CannotWrite;
    file.close();
    // Read after close(), so that an error while closing counts too.
    return file.error() == QFileDevice::NoError ? Ok : CannotWrite;
}

}
