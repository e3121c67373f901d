/*
 * Converts a table record field by field at fixed little-endian offsets, independent of struct
 * padding.
 */
#include "PatchEntry.h"

#include "LittleEndian.h"

#include <cstring>

namespace tessary {

PatchEntry PatchEntry::fromBytes(const char *data)
{
    PatchEntry e;
    e.offset = readLE<quint32>(data);
    e.size = readLE<quint32>(data + 4);
    readLE(data + 12, e.center, 3);
    e.radius = readLE<float>(data + 24);
    readLE(data + 28, e.cone, 4);
    return e;
}

void PatchEntry::toBytes(char *data) const
{
    // Bytes 8 to 11 belong to no field and fromBytes skips them; clearing first gives them a
    // defined value.
    std::memset(data, 0, bytes);
    writeLE(data, offset);
    writeLE(data + 4, size);
    writeLE(data + 12, center, 3);
    writeLE(data + 24, radius);
    writeLE(data + 28, cone, 4);
}

}
