#pragma once
// The layout of one vertex or one face of a Tessary file: 8 attribute
// descriptors (type code, component count), 16 bytes in the header.
// Vertex descriptor 0 is the position, 1 the normal, 2 the colour; face
// descriptor 0 the vertex indices; the others only occupy space.
#include <QtGlobal>

#include <array>

namespace tessary {

class Signature {
public:
    struct Attribute {
        quint8 type = 0; // 0: absent
        quint8 count = 0;
    };

    static constexpr int attributeCount = 8;
    static constexpr int bytes = 16;

    enum VertexAttribute { Position = 0, Normal = 1, Colour = 2 };
    enum FaceAttribute { Indices = 0 };

    // Type codes of the layouts this system writes and draws.
    static constexpr quint8 u8Type = 2;
    static constexpr quint8 s16Type = 3;
    static constexpr quint8 u16Type = 4;
    static constexpr quint8 f32Type = 7;

    std::array<Attribute, attributeCount> attributes{};

    // Bytes of one component of the type; 0 for an unknown code.
    static int componentBytes(quint8 type);

    int attributeSize(int i) const;
    bool has(int i) const { return attributes[size_t(i)].type != 0; }
    // Bytes of one vertex (or face): the sum of the attribute sizes.
    int size() const;

    static Signature fromBytes(const char *data);
    void toBytes(char *data) const;

    // 3 f32 positions, optional 3 s16 normals and 4 u8 RGBA colours.
    static Signature vertex(bool normals, bool colours);
    // Triangles of 3 u16 vertex indices.
    static Signature face();

    // Layouts the patch reader and renderer can use: positions of 3 f32, normals
    // of 3 s16 and colours of 4 bytes when present (others only take space);
    // faces either absent altogether or exactly 3 16-bit indices.
    bool isDrawableVertex() const;
    bool isDrawableFace() const;

    friend bool operator==(const Signature &a, const Signature &b);
};

}
