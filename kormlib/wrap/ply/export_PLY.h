#pragma once
// Writes a mesh as a PLY file, ASCII or binary little endian. The mesh is
// described by strided columns over the caller's own arrays, so any vertex
// layout is written without a copy; an empty column is a capability the
// vertex type does not have. A property block is written only for a
// capability that the vertex type has and the mask selects.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace korm::ply {

// Bits of the selection mask. Positions are always written.
enum Capability : int {
    Coord = 0x1,
    Flags = 0x2,
    Color = 0x4,
    Quality = 0x8,
    Normal = 0x10,
    TexCoord = 0x20,
    Radius = 0x10000,
};

// N values of type T per vertex; those of vertex i start at data + i * stride bytes.
template <class T, int N>
struct Column {
    static constexpr std::size_t valueBytes = sizeof(T) * N;

    const void *data = nullptr;
    std::size_t stride = 0;

    bool present() const { return data != nullptr; }
    const void *address(std::size_t vertex) const { return static_cast<const unsigned char *>(data) + vertex * stride; }
    T at(std::size_t vertex, int k) const;
};

struct MeshView {
    std::size_t vertexCount = 0;
    Column<float, 3> position;
    Column<float, 3> normal;
    Column<std::int32_t, 1> flags;
    Column<std::uint8_t, 4> color;
    Column<float, 1> quality;
    Column<float, 1> radius;
    Column<float, 2> texCoord;
    const std::int32_t *faces = nullptr; // three vertex indices per face
    std::size_t faceCount = 0;
    const std::int32_t *edges = nullptr; // two vertex indices per edge
    std::size_t edgeCount = 0;
};

enum Result : int { Ok = 0, CannotCreate = 1, CannotWrite = 2 };

// The header lines up to and including "end_header".
std::string plyHeader(const MeshView &mesh, int mask, bool binary);

// Creates (or overwrites) fileName; returns a Result.
int export_PLY(const QString &fileName, const MeshView &mesh, int mask, bool binary);

template <class T, int N>
T Column<T, N>::at(std::size_t vertex, int k) const
{
    T value;
    std::memcpy(&value, static_cast<const unsigned char *>(address(vertex)) + std::size_t(k) * sizeof(T), sizeof(T));
    return value;
}

}
