#include "DdsChain.h"

#include <QtEndian>

#include <algorithm>

namespace {

constexpr int heightOffset = 12;
constexpr int widthOffset = 16;
constexpr int mipmapCountOffset = 28;

int levelSide(int side, int level)
{
    if (side < 0 || level < 0 || level >= DdsChain::largestLevelCount)
        return -1;
    return std::max(1, side >> level);
}

bool isSaneSide(quint32 side)
{
    return side >= 1 && side <= quint32(DdsChain::largestSide);
}

}

DdsChain DdsChain::fromHeader(const char *bytes, qint64 size)
{
    DdsChain chain;
    if (size < fieldBytes)
        return chain;
    const quint32 height = qFromLittleEndian<quint32>(bytes + heightOffset);
    const quint32 width = qFromLittleEndian<quint32>(bytes + widthOffset);
    if (!isSaneSide(width) || !isSaneSide(height))
        return chain;
    chain.width = int(width);
    chain.height = int(height);
    chain.levels = int(std::min(qFromLittleEndian<quint32>(bytes + mipmapCountOffset), quint32(largestLevelCount)));
    return chain;
}

int DdsChain::levelWidth(int level) const
{
    return levelSide(width, level);
}

int DdsChain::levelHeight(int level) const
{
    return levelSide(height, level);
}

qint64 DdsChain::levelBytes(int level) const
{
    const int w = levelWidth(level), h = levelHeight(level);
    if (w < 0 || h < 0)
        return -1;
    return qint64((w + 3) / 4) * ((h + 3) / 4) * 8;
}

qint64 DdsChain::levelOffset(int level) const
{
    if (levelBytes(level) < 0)
        return -1;
    qint64 offset = headBytes;
    for (int k = 0; k < level; ++k)
        offset += levelBytes(k);
    return offset;
}
