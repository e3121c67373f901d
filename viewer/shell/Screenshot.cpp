/*
 * Checks target paths, writes images as PNG files and makes up unused names. save() runs refusal()
 * itself before it looks at the frame, so callers need not ask first. No state is kept between
 * calls; a reason travels as translated text, and empty text means there is none.
 */
#include "Screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

QString Screenshot::refusal(const QString &path)
{
    if (path.isEmpty())
        return tr("no file is named");
    const QFileInfo file(path);
    if (file.isDir())
        return tr("%1 is a folder").arg(path);
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return tr("%1 is not a .png file").arg(path);
    if (!file.absoluteDir().exists())
        return tr("the folder of %1 does not exist").arg(path);
    if (file.exists() && !file.isWritable())
        return tr("%1 is read-only").arg(path);
    return {};
}

bool Screenshot::save(const QImage &frame, const QString &path, QString &error)
{
    error = refusal(path);
    if (!error.isEmpty())
        return false;
    if (frame.isNull()) {
        error = tr("there is no frame");
        return false;
    }
    // Translucent drawing leaves the framebuffer's alpha below 1; the view shows it opaque.
    const QImage opaque = frame.convertToFormat(QImage::Format_RGB32);
    QSaveFile file(path);
    // QSaveFile collects the data in a temporary file, and only commit() puts it in the target's
    // place; returning before that discards it.
    if (!file.open(QIODevice::WriteOnly) || !opaque.save(&file, "PNG") || !file.commit()) {
        error = tr("%1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString Screenshot::freshName(const QString &folder, const QDateTime &when)
{
    const QString stem = QDir(folder).filePath(when.toString(QStringLiteral("'TORVEX-'yyyyMMdd-hhmmss")));
    QString name = stem + QLatin1String(".png");
    // With the plain name and "-2" taken, the result ends in "-3.png".
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral("-%1.png").arg(n);
    return name;
}
