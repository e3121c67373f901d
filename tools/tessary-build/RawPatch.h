#pragma once
// One patch in memory, as the raw layout of a Tessary file holds it: 3 f32
// positions per vertex, optional 3 s16 normals and 4 u8 RGBA colours, and
// 3 u16 vertex indices per face (none for a point patch).
#include <Signature.h>

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace tessary {

struct RawPatch {
    std::vector<float> positions;
    std::vector<qint16> normals; // empty, or 3 per vertex
    std::vector<quint8> colours; // empty, or 4 per vertex
    std::vector<quint16> faces;

    int vertexCount() const { return int(positions.size() / 3); }
    int faceCount() const { return int(faces.size() / 3); }
    bool hasNormals() const { return !normals.empty(); }
    bool hasColours() const { return !colours.empty(); }

    Signature vertexSignature() const { return Signature::vertex(hasNormals(), hasColours()); }
    static Signature faceSignature() { return Signature::face(); }

    // u16 nvert, u16 nface, positions, normals, colours, faces. The counts must
    // fit 16 bits and the optional arrays match the vertex count.
    QByteArray toBytes() const;
    // Reads the raw layout of these signatures (Signature::vertex and ::face);
    // false for another layout or bytes that are not a valid patch.
    static bool fromBytes(const char *data, qint64 size, const Signature &vertex, const Signature &face,
                          RawPatch &patch);

    friend bool operator==(const RawPatch &a, const RawPatch &b)
    {
        return a.positions == b.positions && a.normals == b.normals && a.colours == b.colours && a.faces == b.faces;
    }
};

}
