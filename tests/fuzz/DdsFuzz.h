#pragma once
// Shared by the DDS fuzz targets: the bytes become a file, as the photo tokens
// only read DDS files from disk, and every level the file holds whole loads
// into a buffer as large as the level, never more.
#include <photos/images/DXT1.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace ddsfuzz {

// One file per process, rewritten for every input.
inline QString writeFile(const uint8_t *data, size_t size)
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("fuzz_dds_%1.dds").arg(QCoreApplication::applicationPid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        abort();
    return path;
}

// A level that loads is the chain level `shown` of the file, read whole; one
// that does not says why.
inline void checkLevel(DXT1 &dds, const DdsChain &chain, int level, int shown, size_t fileSize)
{
    if (!dds.loadRam(level)) {
        if (dds.failureReason().isEmpty() || dds.data())
            abort();
        return;
    }
    const qint64 bytes = dds.byteSize(level);
    if (shown < 0 || bytes != chain.levelBytes(shown) || bytes <= 0
        || chain.levelOffset(shown) + bytes > qint64(fileSize))
        abort();
    volatile uchar last = dds.data()[bytes - 1];
    (void)last;
    dds.dropRam(level);
}

}
