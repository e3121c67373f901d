/*
 * Describes how a vertex or a face is packed, as pairs of type code and component count, and
 * decides which layouts can be drawn. Sizes all derive from componentBytes: attributeSize
 * multiplies it by the count and size adds up the attributes, so vertex(true, true) takes 12 + 6 +
 * 4 = 22 bytes. An absent attribute has type 0 and adds nothing.
 */
#include "Signature.h"

namespace tessary {

int Signature::componentBytes(quint8 type)
{
    static constexpr int table[] = {0, 1, 1, 2, 2, 4, 4, 4, 8};
    return type < sizeof(table) / sizeof(table[0]) ? table[type] : 0;
}

int Signature::attributeSize(int i) const
{
    const Attribute &a = attributes[size_t(i)];
    return componentBytes(a.type) * a.count;
}

int Signature::size() const
{
    int total = 0;
    for (int i = 0; i < attributeCount; ++i)
        total += attributeSize(i);
    return total;
}

Signature Signature::fromBytes(const char *data)
{
    Signature s;
    for (int i = 0; i < attributeCount; ++i)
        s.attributes[size_t(i)] = {quint8(data[2 * i]), quint8(data[2 * i + 1])};
    return s;
}

void Signature::toBytes(char *data) const
{
    for (int i = 0; i < attributeCount; ++i) {
        data[2 * i] = char(attributes[size_t(i)].type);
        data[2 * i + 1] = char(attributes[size_t(i)].count);
    }
}

Signature Signature::vertex(bool normals, bool colours)
{
    Signature s;
    s.attributes[Position] = {f32Type, 3};
    if (normals)
        s.attributes[Normal] = {s16Type, 3};
    if (colours)
        s.attributes[Colour] = {u8Type, 4};
    return s;
}

Signature Signature::face()
{
    Signature s;
    s.attributes[Indices] = {u16Type, 3};
    return s;
}

// Positions need the exact f32 code, since other codes also take 4 bytes. Normals and colours are
// judged by width alone, so 3 u16 components pass as normals just as 3 s16 do.
bool Signature::isDrawableVertex() const
{
    const auto sized = [&](int i, int bytes) { return attributeSize(i) == bytes; };
    return attributes[Position].type == f32Type && attributes[Position].count == 3
        && (!has(Normal) || (sized(Normal, 6) && componentBytes(attributes[Normal].type) == 2))
        && (!has(Colour) || (sized(Colour, 4) && componentBytes(attributes[Colour].type) == 1));
}

bool Signature::isDrawableFace() const
{
    if (size() == 0)
        return true;
    return has(Indices) && attributes[Indices].count == 3 && componentBytes(attributes[Indices].type) == 2
        && size() == attributeSize(Indices);
}

// Compares descriptors, not sizes: s16 and u16 normals take the same space but make the layouts
// unequal.
bool operator==(const Signature &a, const Signature &b)
{
    for (int i = 0; i < Signature::attributeCount; ++i) {
        const Signature::Attribute &x = a.attributes[size_t(i)];
        const Signature::Attribute &y = b.attributes[size_t(i)];
        if (x.type != y.type || x.count != y.count)
            return false;
    }
    return true;
}

}
