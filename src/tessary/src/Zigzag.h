#pragma once
// Signed values as unsigned symbols: 0, -1, 1, -2, 2, ... are 0, 1, 2, 3, 4, ...
#include <QtGlobal>

namespace tessary {

inline qint32 zigzagValue(quint32 symbol)
{
    const qint32 half = qint32(symbol >> 1);
    return (symbol & 1) ? -half - 1 : half;
}

inline quint32 zigzagSymbol(qint32 value)
{
    // Unsigned arithmetic, so that the most negative value does not overflow.
    return value < 0 ? (quint32(-(value + 1)) << 1) + 1 : quint32(value) << 1;
}

}
