/*
 * Checks a DDS head field by field and computes from its sides where each level lies. fromHeader
 * sets head to the failure that the next test would mean, so each early return already carries its
 * reason. Sizes and offsets all build on levelSide, whose -1 passes through them.
 */
#include "DdsChain.h"

#include <QtEndian>

#include <algorithm>

namespace {

constexpr int heightOffset = 12;
constexpr int widthOffset = 16;
constexpr int mipmapCountOffset = 28;
constexpr int fourCCOffset = 84;
// The signature "DDS " and the code "DXT1", as their bytes read little-endian.
constexpr quint32 signature = 0x20534444;
constexpr quint32 dxt1 = 0x31545844;

int levelSide(int side, int level)
{
    if (side < 0 || level < 0 || level >= DdsChain::largestLevelCount)
        return -1;
    // Halving drops the fraction and stops at 1: a side of 300 is 150 at level 1 and 1 at level 9.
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
    if (size < headBytes)
        return chain;
    chain.head = Head::NotDds;
    if (qFromLittleEndian<quint32>(bytes) != signature)
        return chain;
    chain.fourCC = qFromLittleEndian<quint32>(bytes + fourCCOffset);
    chain.head = Head::OtherCompression;
    if (chain.fourCC != dxt1)
        return chain;
    chain.head = Head::BadSides;
    const quint32 height = qFromLittleEndian<quint32>(bytes + heightOffset);
    const quint32 width = qFromLittleEndian<quint32>(bytes + widthOffset);
    if (!isSaneSide(width) || !isSaneSide(height))
        return chain;
    chain.head = Head::Dxt1;
    chain.width = int(width);
    chain.height = int(height);
    // The minimum is taken while unsigned, so a huge count cannot turn negative in the cast.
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
    // Sides round up to whole blocks: 5 x 3 pixels take 2 x 1 blocks, 16 bytes.
    return qint64((w + 3) / 4) * ((h + 3) / 4) * 8;
}

qint64 DdsChain::levelOffset(int level) const
{
    if (levelBytes(level) < 0)
        return -1;
    qint64 offset = headBytes;
    // For an 8 x 8 chain, level 2 starts at 128 + 32 + 8 = 168.
    for (int k = 0; k < level; ++k)
        offset += levelBytes(k);
    return offset;
}

int DdsChain::fittingLevel(int level, int largestSide) const
{
    if (!isLevel(level))
        return -1;
    // Levels only shrink, so the first match is also the largest that fits.
    for (int k = level; k < levels; ++k)
        if (largestSide <= 0 || (levelWidth(k) <= largestSide && levelHeight(k) <= largestSide))
            return k;
    return -1;
}
