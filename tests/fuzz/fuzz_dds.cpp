// A DDS file as the photo tokens open it: written to a temporary file, its
// header read by DXT1 and every level loaded. A level loads only when the file
// holds it whole, and its buffer is as large as the level.
#include <photos/images/DXT1.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz_dds_%1.dds").arg(QCoreApplication::applicationPid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        abort();
    file.close();
    const DdsChain chain = DdsChain::fromHeader(reinterpret_cast<const char *>(data), qint64(size));
    DXT1 dds(path);
    for (int level = -1; level <= DdsChain::largestLevelCount; ++level) {
        if (dds.byteSize(level) != chain.levelBytes(level) || dds.width(level) != chain.levelWidth(level))
            abort();
        if (!dds.loadRam(level))
            continue;
        const qint64 bytes = dds.byteSize(level);
        if (bytes <= 0 || chain.levelOffset(level) + bytes > qint64(size))
            abort();
        volatile uchar last = dds.data()[bytes - 1];
        (void)last;
        dds.dropRam(level);
    }
    QFile::remove(path);
    return 0;
}
