#pragma once
// Positions of a compressed patch: a cube of side 2 * 2^exponent whose lowest
// corner is anchor * 2^exponent, cut into 2^bits steps per axis. A vertex is a
// code of 3 * bits bits in which bit 3k holds bit k of x, bit 3k + 1 bit k of y
// and bit 3k + 2 bit k of z. All arithmetic is f32, in the order written, so
// that an encoder reproduces the decoded positions bit for bit.
#include <QtGlobal>

namespace tessary {

// More bits would not fit the code in 64 bits.
constexpr int maxPositionBits = 21;

struct PositionBox {
    float min[3];
    float max[3];
};

// min = anchor * 2^exponent, max = min + 2 * 2^exponent, per axis.
PositionBox positionBox(const qint32 anchor[3], int exponent);
// False for a box the decoder refuses: not finite, or of no extent on an axis.
bool isUsable(const PositionBox &box);

// The code of the steps x, y and z (each below 2^bits).
quint64 interleaveCode(const quint32 steps[3], int bits);
void deinterleaveCode(quint64 code, int bits, quint32 steps[3]);

// min + (max - min) * (step / 2^bits) per axis.
void codePosition(const PositionBox &box, quint64 code, int bits, float position[3]);

}
