/*
 * Builds a mipmapped DXT1 file by running an external program once per level and joining the
 * results. writeDxt1Chain scales each level, and compressLevel passes it through a temporary
 * folder and checks the size of what comes back. The first level's file supplies the header, which
 * is patched once all the blocks are in place.
 */
#include "DdsChainWriter.h"

#include "LittleEndian.h"

#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr int headerBytes = 128;
// Header fields (byte offsets) and flags of the DDS layout.
constexpr int flagsOffset = 8;
constexpr int mipmapCountOffset = 28;
constexpr int capsOffset = 108;
constexpr quint32 mipmapCountFlag = 0x20000;
constexpr quint32 complexCaps = 0x8;
constexpr quint32 mipmapCaps = 0x400000;

// Sets flag bits in a 32-bit header field.
void addFlags(QByteArray &header, int at, quint32 flags)
{
    tessary::writeLE<quint32>(header.data() + at, tessary::readLE<quint32>(header.constData() + at) | flags);
}

// Partial blocks count as whole ones: 5 x 3 pixels need 2 x 1 blocks, 16 bytes.
qint64 dxt1Bytes(int width, int height) { return qint64((width + 3) / 4) * ((height + 3) / 4) * 8; }

// One level through convert: the whole DDS file of that level alone.
bool compressLevel(const QImage &level, const QString &folder, QByteArray &dds, QString &error)
{
    // The same two file names serve every level, so the exit check below matters: an earlier
    // level's output would still open.
    const QString png = folder + QStringLiteral("/level.png");
    const QString out = folder + QStringLiteral("/level.dds");
    if (!level.save(png, "PNG")) {
        error = QStringLiteral("cannot write %1").arg(png);
        return false;
    }
    QProcess convert;
    convert.start(QStringLiteral("convert"), {png, QStringLiteral("-define"), QStringLiteral("dds:compression=dxt1"),
                                              QStringLiteral("-define"), QStringLiteral("dds:mipmaps=0"),
                                              QStringLiteral("DDS:") + out});
    const bool ran = convert.waitForFinished(60000) && convert.exitStatus() == QProcess::NormalExit
                     && convert.exitCode() == 0;
    QFile file(out);
    if (!ran || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("convert could not make a DDS level (is ImageMagick installed?) %1")
                    .arg(QString::fromLocal8Bit(convert.readAllStandardError()).trimmed());
        return false;
    }
    dds = file.readAll();
    // The caller cuts off exactly headerBytes, so a longer header or extra levels would corrupt
    // the chain.
    if (dds.size() != headerBytes + dxt1Bytes(level.width(), level.height())) {
        error = QStringLiteral("convert wrote an unexpected DDS file of %1 bytes").arg(dds.size());
        return false;
    }
    return true;
}

}

int mipmapLevels(int width, int height)
{
    int levels = 1;
    // Halves the longer side, rounding down: 640 x 480 takes nine halvings to reach 1, so 10
    // levels.
    for (int size = std::max(width, height); size > 1; size /= 2)
        ++levels;
    return levels;
}

bool writeDxt1Chain(const QImage &image, const QString &path, QString &error)
{
    QTemporaryDir work;
    if (!work.isValid()) {
        error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    const int levels = mipmapLevels(image.width(), image.height());
    QByteArray chain;
    for (int k = 0; k < levels; ++k) {
        // The shorter side stays at 1 once it runs out: 8 x 2 gives 4 x 1, 2 x 1, 1 x 1.
        const int w = std::max(1, image.width() >> k), h = std::max(1, image.height() >> k);
        // Scaled from the full picture each time, so smoothing does not build up from level to
        // level.
        const QImage level = k == 0 ? image : image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QByteArray dds;
        if (!compressLevel(level, work.path(), dds, error))
            return false;
        chain += k == 0 ? dds : dds.mid(headerBytes);
    }
    addFlags(chain, flagsOffset, mipmapCountFlag);
    tessary::writeLE<quint32>(chain.data() + mipmapCountOffset, quint32(levels));
    addFlags(chain, capsOffset, complexCaps | mipmapCaps);
    // The target is replaced only on commit, so a failed write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(chain) != chain.size() || !file.commit()) {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}
