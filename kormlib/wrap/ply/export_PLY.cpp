#include "export_PLY.h"

#include <QFile>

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
};

// Collects the file in large blocks so that it sees few, big writes.
class BlockWriter {
public:
    explicit BlockWriter(QFile &file) : m_file(file), m_block(new char[blockSize]) {}

    void bytes(const char *data, std::size_t size)
    {
        if (m_used + size > blockSize) {
            flush();
            if (size > blockSize) {
                writeThrough(data, size);
                return;
            }
        }
        std::memcpy(m_block.get() + m_used, data, size);
        m_used += size;
    }

    void byte(std::uint8_t value) { bytes(reinterpret_cast<const char *>(&value), 1); }

    void littleEndian32(std::uint32_t value)
    {
        const char le[4] = {char(value & 0xff), char((value >> 8) & 0xff), char((value >> 16) & 0xff),
                            char((value >> 24) & 0xff)};
        bytes(le, 4);
    }

    void littleEndian(float value)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        littleEndian32(bits);
    }

    void littleEndian(std::int32_t value) { littleEndian32(std::uint32_t(value)); }

    // One ASCII number; every value but the first on a line gets a leading blank.
    template <class Number>
    void text(Number value, bool first)
    {
        char buffer[32];
        std::size_t length = 0;
        if (!first)
            buffer[length++] = ' ';
        const std::to_chars_result result = std::to_chars(buffer + length, buffer + sizeof buffer, value);
        bytes(buffer, std::size_t(result.ptr - buffer));
    }

    void endLine() { bytes("\n", 1); }

    bool flush()
    {
        writeThrough(m_block.get(), m_used);
        m_used = 0;
        return !m_failed;
    }

private:
    void writeThrough(const char *data, std::size_t size)
    {
        if (size > 0 && m_file.write(data, qint64(size)) != qint64(size))
            m_failed = true;
    }

    static constexpr std::size_t blockSize = std::size_t(1) << 20;
    QFile &m_file;
    std::unique_ptr<char[]> m_block;
    std::size_t m_used = 0;
    bool m_failed = false;
};

template <class T, int N>
void writeColumn(BlockWriter &out, const Column<T, N> &column, std::size_t vertex, bool binary, bool &first)
{
    for (int k = 0; k < N; ++k) {
        const T value = column.at(vertex, k);
        if (binary) {
            if constexpr (sizeof(T) == 1)
                out.byte(value);
            else
                out.littleEndian(value);
        } else {
            // Bytes are written as numbers, not characters.
            if constexpr (sizeof(T) == 1)
                out.text(unsigned(value), first);
            else
                out.text(value, first);
        }
        first = false;
    }
}

void writeVertices(BlockWriter &out, const MeshView &mesh, const Layout &layout, bool binary)
{
    for (std::size_t i = 0; i < mesh.vertexCount; ++i) {
        bool first = true;
        writeColumn(out, mesh.position, i, binary, first);
        if (layout.normal)
            writeColumn(out, mesh.normal, i, binary, first);
        if (layout.flags)
            writeColumn(out, mesh.flags, i, binary, first);
        if (layout.color)
            writeColumn(out, mesh.color, i, binary, first);
        if (layout.quality)
            writeColumn(out, mesh.quality, i, binary, first);
        if (layout.radius)
            writeColumn(out, mesh.radius, i, binary, first);
        if (layout.texCoord)
            writeColumn(out, mesh.texCoord, i, binary, first);
        if (!binary)
            out.endLine();
    }
}

// Faces are lists with a byte count; edges are plain index pairs.
void writeIndexRecords(BlockWriter &out, const std::int32_t *indices, std::size_t records, int perRecord,
                       bool withCount, bool binary)
{
    for (std::size_t r = 0; r < records; ++r) {
        bool first = true;
        if (withCount) {
            if (binary)
                out.byte(std::uint8_t(perRecord));
            else
                out.text(perRecord, first);
            first = false;
        }
        for (int k = 0; k < perRecord; ++k) {
            const std::int32_t index = indices[r * std::size_t(perRecord) + std::size_t(k)];
            if (binary)
                out.littleEndian(index);
            else
                out.text(index, first);
            first = false;
        }
        if (!binary)
            out.endLine();
    }
}

}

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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return CannotCreate;

    BlockWriter out(file);
    const std::string header = plyHeader(mesh, mask, binary);
    out.bytes(header.data(), header.size());
    writeVertices(out, mesh, Layout(mesh, mask), binary);
    writeIndexRecords(out, mesh.faces, mesh.faceCount, 3, true, binary);
    writeIndexRecords(out, mesh.edges, mesh.edgeCount, 2, false, binary);
    if (!out.flush() || !file.flush())
        return CannotWrite;
    file.close();
    return file.error() == QFileDevice::NoError ? Ok : CannotWrite;
}

}
