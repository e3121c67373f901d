/*
 * Maps between interleaved codes and points in a patch's cube. positionBox builds the cube,
 * isUsable must accept it before use, and codePosition splits a code into steps and scales them
 * into the cube.
 */
#include "PositionCode.h"

#include <cmath>

namespace tessary {

PositionBox positionBox(const qint32 anchor[3], int exponent)
{
    const float step = std::ldexp(1.0f, exponent);
    PositionBox box;
    for (int k = 0; k < 3; ++k) {
        box.min[k] = float(anchor[k]) * step;
        box.max[k] = box.min[k] + 2.0f * step;
    }
    return box;
}

bool isUsable(const PositionBox &box)
{
    // A large anchor can swallow the extent: at 2^30 neighbouring f32 values are 128 apart, so
    // adding 2 changes nothing and max equals min.
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(box.min[k]) || !std::isfinite(box.max[k]) || !(box.max[k] > box.min[k]))
            return false;
    return true;
}

quint64 interleaveCode(const quint32 steps[3], int bits)
{
    quint64 code = 0;
    // With 1 bit, the steps 1, 0, 1 give code 101 in binary, 5.
    for (int b = 0; b < bits; ++b)
        for (int k = 0; k < 3; ++k)
            code |= quint64((steps[k] >> b) & 1u) << (3 * b + k);
    return code;
}

void deinterleaveCode(quint64 code, int bits, quint32 steps[3])
{
    steps[0] = steps[1] = steps[2] = 0;
    for (int b = 0; b < bits; ++b)
        for (int k = 0; k < 3; ++k)
            steps[k] |= quint32((code >> (3 * b + k)) & 1u) << b;
}

void codePosition(const PositionBox &box, quint64 code, int bits, float position[3])
{
    quint32 steps[3];
    deinterleaveCode(code, bits, steps);
    // Up to 21 bits, steps and cells are exact in f32, so the fraction is exact and below 1.
    const float cells = float(quint32(1) << bits);
    for (int k = 0; k < 3; ++k)
        position[k] = box.min[k] + (box.max[k] - box.min[k]) * (float(steps[k]) / cells);
}

}
