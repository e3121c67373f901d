/*
 * Converts a node to and from its 32-byte little-endian record, in which both directions must use
 * the same offsets.
 */
#include "Node.h"

#include "LittleEndian.h"

#include <cstring>

namespace tessary {

Node Node::fromBytes(const char *data)
{
    Node n;
    readLE(data, n.center, 3);
    n.radius = readLE<float>(data + 12);
    n.error = readLE<float>(data + 16);
    n.first = readLE<quint32>(data + 24);
    n.last = readLE<quint32>(data + 28);
    return n;
}

void Node::toBytes(char *data) const
{
    // Bytes 20 to 23 belong to no field; clearing them keeps stray memory out of the record.
    std::memset(data, 0, bytes);
    writeLE(data, center, 3);
    writeLE(data + 12, radius);
    writeLE(data + 16, error);
    writeLE(data + 24, first);
    writeLE(data + 28, last);
}

}
