/*
 * Stores a reference as two little-endian u32 values, node before patch.
 */
#include "PatchRef.h"

#include "LittleEndian.h"

namespace tessary {

PatchRef PatchRef::fromBytes(const char *data)
{
    return {readLE<quint32>(data), readLE<quint32>(data + 4)};
}

void PatchRef::toBytes(char *data) const
{
    writeLE(data, node);
    writeLE(data + 4, patch);
}

}
