#include "NvmPoint.h"

#include "NvmText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// "0 0 0 0" and the blank before it: the least a measurement takes.
constexpr std::size_t smallestMeasurement = 8;

// The claimed measurement count; `from` is one past the blank that ends it.
int boundedCount(int claimed, std::size_t lineSize, std::size_t from)
{
    // That blank is part of the room.
    const std::size_t room = from <= lineSize ? lineSize - from + 1 : 0;
    return std::clamp(claimed, 0, int(std::min<std::size_t>(room / smallestMeasurement, std::numeric_limits<int>::max())));
}

}

std::uint8_t lowByte(double value)
{
    if (std::abs(value) < 2147483648.0) // two's complement keeps the low byte of negatives
        return std::uint8_t(std::int64_t(value) & 0xff);
    if (!std::isfinite(value))
        return 0;
    double low = std::fmod(std::trunc(value), 256.0);
    if (low < 0)
        low += 256.0;
    return std::uint8_t(low);
}

void NvmPoint::read(std::string_view line)
{
    nvm::BlankPieces pieces(line);
    for (int i = 0; i < 3; ++i)
        vertex.position[i] = nvm::realToFloat(pieces.real());
    for (int i = 0; i < 3; ++i)
        vertex.color[std::size_t(i)] = lowByte(pieces.real());
    vertex.color[3] = 255;
    const int claimed = pieces.integer();
    measurements = boundedCount(claimed, line.size(), pieces.position());
}
