/*
 * Converts a patch to and from one little-endian block: two 16-bit counts, then whole arrays of
 * positions, normals, colours and faces. Absent attributes take no bytes, so a reader needs the
 * signatures to find the arrays.
 */
#include "RawPatch.h"

#include <LittleEndian.h>
#include <TessaryCheck.h>

namespace tessary {

QByteArray RawPatch::toBytes() const
{
    const int nvert = vertexCount();
    const int nface = faceCount();
    Q_ASSERT(nvert <= 0xffff && nface <= 0xffff);
    Q_ASSERT(normals.empty() || normals.size() == positions.size());
    Q_ASSERT(colours.empty() || colours.size() == size_t(nvert) * 4);
    // The buffer starts uninitialised, so the writes below have to cover it fully. One triangle
    // with normals but no colours writes 4 + 36 + 18 + 6 = 64 bytes.
    QByteArray bytes(int(rawPatchBytes(nvert, nface, vertexSignature(), faceSignature())), Qt::Uninitialized);
    char *p = bytes.data();
    writeLE(p, quint16(nvert));
    writeLE(p + 2, quint16(nface));
    p += 4;
    writeLE(p, positions.data(), int(positions.size()));
    p += positions.size() * sizeof(float);
    writeLE(p, normals.data(), int(normals.size()));
    p += normals.size() * sizeof(qint16);
    writeLE(p, colours.data(), int(colours.size()));
    p += colours.size();
    writeLE(p, faces.data(), int(faces.size()));
    return bytes;
}

bool RawPatch::fromBytes(const char *data, qint64 size, const Signature &vertex, const Signature &face, RawPatch &patch)
{
    const bool normals = vertex.has(Signature::Normal);
    const bool colours = vertex.has(Signature::Colour);
    // Comparing with a signature rebuilt from the two flags refuses other layouts. The size check
    // must pass before the counts are read.
    if (!(vertex == Signature::vertex(normals, colours)) || !(face == Signature::face())
        || checkRawPatch(data, size, vertex, face) != TessaryFault::None)
        return false;
    const int nvert = readLE<quint16>(data);
    const int nface = readLE<quint16>(data + 2);
    const char *p = data + 4;
    // Each call moves p past its array, so the calls must follow the order in toBytes.
    const auto take = [&p](auto &values, size_t count) {
        values.resize(count);
        readLE(p, values.data(), int(count));
        p += count * sizeof(values[0]);
    };
    take(patch.positions, size_t(nvert) * 3);
    // A count of zero still resizes, which clears values left in a reused patch.
    take(patch.normals, normals ? size_t(nvert) * 3 : 0);
    take(patch.colours, colours ? size_t(nvert) * 4 : 0);
    take(patch.faces, size_t(nface) * 3);
    return true;
}

}
