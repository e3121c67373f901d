#pragma once
// The models of a compressed patch stream, shared by the encoder and the
// decoder: symbol counts, the totals at which counts halve, and the largest
// bit counts a stream header may give.
#include <QtGlobal>

namespace tessary {

namespace patchstream {

// The range coder's bounds: a byte moves once the range's top byte is settled,
// and a range shorter than bottom is cut back so that it settles.
constexpr quint32 rangeTop = quint32(1) << 24;
constexpr quint32 rangeBottom = quint32(1) << 16;

// One normalisation test, the same on both sides so that the encoder and the
// decoder move their bytes in step: true when the top byte of [low, low +
// range) is settled (a too short range is first cut back to the next multiple
// of 2^16); the caller then moves that byte and shifts low and range by 8.
inline bool topByteSettled(quint32 low, quint32 &range)
{
    if ((low ^ (low + range)) >= rangeTop) {
        if (range >= rangeBottom)
            return false;
        range = (rangeBottom - 1) & (0u - low);
    }
    return true;
}

// Most models adapt slowly; the colour and sign models halve early.
constexpr quint32 wideLimit = 65536;
constexpr quint32 narrowLimit = 20;

constexpr int positionSymbols = 3; // only 0, only 1, both branches
constexpr int faceSymbols = 5;
constexpr int magnitudeClasses = 18;
constexpr int signSymbols = 2;

// A normal component model of 2^16 symbols would keep a total of 65537 after
// halving, more than the shortest range, and a symbol could get no width.
constexpr int maxNormalBits = 15;
constexpr int maxColourBits = 8;

// One edge of the face coder's front: its two vertices, its neighbours on the
// front (indices into the front) and whether it has been dealt with.
struct FrontEdge {
    quint16 a;
    quint16 b;
    quint32 previous;
    quint32 next;
    bool processed;
};

}

}
