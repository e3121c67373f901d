#pragma once
// The layout of a DDS file holding a DXT1 mipmap chain, from its 128-byte head
// (the signature "DDS " and the header): then every level, the largest first,
// without gaps, at 8 bytes per block of 4 x 4 pixels. A head without the
// signature, or whose pixel format names another compression (DXT5, DX10 and
// the like lay out their levels otherwise), gives no chain.
#include <QtGlobal>

struct DdsChain {
    // Bytes before level 0: the signature and the header, all of which is read.
    static constexpr int headBytes = 128;
    // More levels than this are not used.
    static constexpr int largestLevelCount = 10;
    // A side larger than this is taken for a broken header: its level 0 would
    // pass the 32-bit byte count of the upload, and no driver takes it.
    static constexpr int largestSide = 32768;

    enum class Head {
        Dxt1,
        // Fewer than headBytes bytes.
        Short,
        NotDds,
        // The pixel format's compression code is fourCC.
        OtherCompression,
        // A side of 0 or above largestSide.
        BadSides,
    };

    Head head = Head::Short;
    // The pixel format's compression code, as the four characters read in order.
    quint32 fourCC = 0;
    // Level 0's sides and the levels usable; all -1 unless head is Dxt1.
    int width = -1;
    int height = -1;
    int levels = -1;

    // Reads the head from the first bytes of a file.
    static DdsChain fromHeader(const char *bytes, qint64 size);

    bool isLevel(int level) const { return level >= 0 && level < levels; }
    // A level's sides halve down to 1 pixel; -1 for an unknown chain or a level
    // outside 0 to largestLevelCount - 1.
    int levelWidth(int level) const;
    int levelHeight(int level) const;
    // -1 where the sides are unknown.
    qint64 levelBytes(int level) const;
    qint64 levelOffset(int level) const;
    // The first level from `level` on whose sides are at most largestSide
    // pixels (any, for a largestSide of 0 or less); -1 when the chain holds
    // none or `level` is not one of its levels.
    int fittingLevel(int level, int largestSide) const;
};
