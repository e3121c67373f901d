// A DDS file as the photo tokens open it, with no texture size limit known
// yet: its header read by DXT1 and every level loaded. A level loads only
// when the file holds it whole, and its buffer is as large as the level.
#include "DdsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = ddsfuzz::writeFile(data, size);
    const DdsChain chain = DdsChain::fromHeader(reinterpret_cast<const char *>(data), qint64(size));
    DXT1 dds(path);
    for (int level = -1; level <= DdsChain::largestLevelCount; ++level) {
        if (dds.byteSize(level) != chain.levelBytes(level) || dds.width(level) != chain.levelWidth(level))
            abort();
        ddsfuzz::checkLevel(dds, chain, level, chain.isLevel(level) ? level : -1, size);
    }
    QFile::remove(path);
    return 0;
}
