// A DDS file opened under a texture size limit: the first two bytes of the
// input give the largest texture side (1 to 32768), the rest is the file. A
// level larger than the limit stands for the first smaller one of the chain;
// whatever loads fits the limit and lies inside the file, and a level that
// none fits loads nothing.
#include "DdsFuzz.h"

#include <photos/gl/maxTextureSize.h>

#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int limit = 1 + int(qFromLittleEndian<quint16>(data) % DdsChain::largestSide);
    maxTextureSize = limit;
    const uint8_t *file = data + 2;
    const size_t fileSize = size - 2;
    const QString path = ddsfuzz::writeFile(file, fileSize);
    const DdsChain chain = DdsChain::fromHeader(reinterpret_cast<const char *>(file), qint64(fileSize));
    DXT1 dds(path);
    for (int level = -1; level <= DdsChain::largestLevelCount; ++level) {
        const int shown = chain.fittingLevel(level, limit);
        if (shown >= 0 && (shown < level || !chain.isLevel(shown) || chain.levelWidth(shown) > limit
                           || chain.levelHeight(shown) > limit))
            abort();
        const int sized = shown >= 0 ? shown : level;
        if (dds.byteSize(level) != chain.levelBytes(sized) || dds.width(level) != chain.levelWidth(sized)
            || dds.height(level) != chain.levelHeight(sized))
            abort();
        ddsfuzz::checkLevel(dds, chain, level, shown, fileSize);
    }
    QFile::remove(path);
    return 0;
}
