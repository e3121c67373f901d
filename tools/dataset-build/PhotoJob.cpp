/*
 * Turns one source photograph into its dataset picture, thumbnail and EXIF record. runPhotoTask
 * checks format and size, reads the bytes once and decodes them; then it either undistorts and
 * re-encodes the picture or links the source unchanged, and a thumbnail follows in both cases.
 * Each failure returns early with ok still false. The functions share no mutable state of their
 * own; what a task touches is given by its paths.
 */
#include "PhotoJob.h"

#include "JpegEncode.h"

#include <BoxFilter.h>
#include <JpegDecode.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include <unistd.h>

namespace {

constexpr int photoQuality = 92;
constexpr int thumbnailQuality = 85;

bool saveBytes(const QString &path, const QByteArray &bytes, QString &problem)
{
    // The result is not looked at, because a folder that could not be made shows up as a failed
    // open below.
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it under the final name only in commit, so a
    // short write leaves an earlier file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        problem = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// A hard link where the file system allows, a copy otherwise; both under a
// temporary name first, so that an earlier file of that name is replaced whole.
bool linkOrCopy(const QString &source, const QString &target, QString &problem)
{
    // A target that already resolves to the source needs no work. A target that does not exist has
    // an empty canonical path and goes on to be written.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true;
    QDir().mkpath(QFileInfo(target).path());
    const QString temporary = target + QStringLiteral(".part");
    // Both link and QFile::copy refuse an existing destination, so a leftover from an interrupted
    // run has to go first.
    QFile::remove(temporary);
    const bool linked = ::link(QFile::encodeName(source).constData(), QFile::encodeName(temporary).constData()) == 0;
    if (!linked && !QFile::copy(source, temporary)) {
        problem = QStringLiteral("cannot copy %1 to %2").arg(source, target);
        return false;
    }
    // The temporary file lies beside the target and thus on the same file system, which rename
    // requires.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        problem = QStringLiteral("cannot write %1").arg(target);
        return false;
    }
    return true;
}

bool saveThumbnail(const QImage &picture, const QString &path, QString &problem)
{
    const QSize size = reducedSize(picture.size(), thumbnailLongSide);
    const QImage thumbnail = size == picture.size() ? picture : shrinkByBoxFilter(picture, size.width(), size.height());
    return saveBytes(path, encodeJpeg(thumbnail, thumbnailQuality), problem);
}

}

QSize reducedSize(const QSize &size, int longSide)
{
    const int longest = std::max(size.width(), size.height());
    if (longest <= longSide)
        return size;
    // Rounds to the nearest pixel, in 64 bits so that the product cannot overflow. Reducing 4000 x
    // 3000 to 256 gives (3000 * 256 + 2000) / 4000 = 192 for the short side. The lower bound of 1
    // keeps a very narrow picture from losing a side.
    const auto scaled = [&](int side) { return std::max(1, int((qint64(side) * longSide + longest / 2) / longest)); };
    return {scaled(size.width()), scaled(size.height())};
}

PhotoResult runPhotoTask(const PhotoTask &task)
{
    PhotoResult result;
    QImageReader reader(task.source);
    if (reader.format() != "jpeg") {
        result.problem = QStringLiteral("%1 is not a JPEG picture").arg(task.source);
        return result;
    }
    // The camera's parameters are in pixels of its own picture size, so a resized or rotated
    // photograph would be projected wrongly.
    if (reader.size() != QSize(task.cameraWidth, task.cameraHeight)) {
        result.problem = QStringLiteral("%1 is %2 x %3 pixels, its camera %4 x %5")
                             .arg(task.source)
                             .arg(reader.size().width())
                             .arg(reader.size().height())
                             .arg(task.cameraWidth)
                             .arg(task.cameraHeight);
        return result;
    }
    QFile file(task.source);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = QStringLiteral("cannot read %1: %2").arg(task.source, file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // Only the thumbnail is decoded for a photograph used as it is, and at the scale it needs.
    const QImage decoded = decodeJpeg(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(),
                                      task.lens ? 0 : thumbnailLongSide);
    if (decoded.isNull()) {
        result.problem = QStringLiteral("%1 cannot be decoded: corrupt or truncated").arg(task.source);
        return result;
    }
    if (task.lens) {
        const QImage copy = undistort(decoded, *task.lens, task.picture);
        // The thumbnail comes from the undistorted copy, so that it shows the same picture as the
        // photograph it stands for.
        if (copy.isNull() || !saveBytes(task.photoPath, encodeJpeg(copy, photoQuality), result.problem)
            || !saveThumbnail(copy, task.thumbnailPath, result.problem))
            return result;
        result.undistorted = true;
    } else if (!linkOrCopy(task.source, task.photoPath, result.problem)
               || !saveThumbnail(decoded, task.thumbnailPath, result.problem)) {
        return result;
    }
    // Taken from the source in both branches, since the re-encoded copy is made from pixels alone.
    result.exif = readPhotoExif(task.source);
    // Set last, so every earlier return counts as a skipped photograph, even if an output file was
    // already written.
    result.ok = true;
    return result;
}
