#pragma once
// The layout of a DDS file holding a DXT1 mipmap chain, from the fields of its
// header: a 128-byte head (signature and header), then every level, the
// largest first, without gaps, at 8 bytes per block of 4 x 4 pixels. The rest
// of the header (signature, flags, pixel format) is not looked at: the file is
// taken to hold DXT1 blocks.
#include <QtGlobal>

struct DdsChain {
    // Bytes before level 0, and the bytes of the head that hold the fields read.
    static constexpr int headBytes = 128;
    static constexpr int fieldBytes = 32;
    // More levels than this are not used.
    static constexpr int largestLevelCount = 10;
    // A side larger than this is taken for a broken header: its level 0 would
    // pass the 32-bit byte count of the upload, and no driver takes it.
    static constexpr int largestSide = 32768;

    // Level 0's sides and the levels usable; all -1 when the header is unknown.
    int width = -1;
    int height = -1;
    int levels = -1;

    // Reads the fields from the first bytes of a file; the chain stays unknown
    // when they are fewer than fieldBytes or give a side of 0 or above largestSide.
    static DdsChain fromHeader(const char *bytes, qint64 size);

    bool isLevel(int level) const { return level >= 0 && level < levels; }
    // A level's sides halve down to 1 pixel; -1 for an unknown chain or a level
    // outside 0 to largestLevelCount - 1.
    int levelWidth(int level) const;
    int levelHeight(int level) const;
    // -1 where the sides are unknown.
    qint64 levelBytes(int level) const;
    qint64 levelOffset(int level) const;
};
