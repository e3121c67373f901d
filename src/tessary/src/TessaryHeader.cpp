/*
 * Converts a header between its 96 file bytes and values, each field at the same fixed offset both
 * ways.
 */
#include "TessaryHeader.h"

#include "LittleEndian.h"

#include <cstring>

namespace tessary {

TessaryHeader TessaryHeader::fromBytes(const char *data)
{
    TessaryHeader h;
    h.vertex = Signature::fromBytes(data + 4);
    h.face = Signature::fromBytes(data + 20);
    // Any other code, say 1, reads as uncompressed and is written back as 0.
    h.compressed = quint8(data[36]) == compressedCode;
    h.entryCount = readLE<quint32>(data + 40);
    h.indexSize = readLE<quint32>(data + 44);
    readLE(data + 64, h.center, 3);
    h.radius = readLE<float>(data + 76);
    h.entryTableOffset = readLE<quint64>(data + 80);
    h.indexOffset = readLE<quint64>(data + 88);
    return h;
}

void TessaryHeader::toBytes(char *data) const
{
    // Has to come before the fields: it zeroes the gaps between them, such as bytes 48 to 63.
    std::memset(data, 0, bytes);
    vertex.toBytes(data + 4);
    face.toBytes(data + 20);
    data[36] = char(compressed ? compressedCode : 0);
    writeLE(data + 40, entryCount);
    writeLE(data + 44, indexSize);
    writeLE(data + 64, center, 3);
    writeLE(data + 76, radius);
    writeLE(data + 80, entryTableOffset);
    writeLE(data + 88, indexOffset);
}

}
