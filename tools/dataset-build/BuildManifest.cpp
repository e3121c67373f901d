/*
 * Keeps a JSON record of a build's photographs and model and decides from it which outputs can be
 * used again. read() fills the entries from the output folder, the reusable functions compare them
 * with what the caller wants now, and write() stores the current entries. The small helpers above
 * the class code convert stamps and EXIF in both directions, so a key changed in one of a pair
 * must change in the other. Reuse needs both a matching entry and output files that still exist on
 * disk.
 */
#include "BuildManifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace {

QJsonObject stampJson(const SourceStamp &s)
{
    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, far above usual file
    // sizes and millisecond times.
    return {{QStringLiteral("path"), s.path}, {QStringLiteral("size"), double(s.size)},
            {QStringLiteral("modified"), double(s.modified)}};
}

SourceStamp stampOf(const QJsonObject &o)
{
    // A missing size becomes -1, the value a stamp has when there is no file, so it cannot match
    // an existing source.
    return {o.value(QStringLiteral("path")).toString(), qint64(o.value(QStringLiteral("size")).toDouble(-1)),
            qint64(o.value(QStringLiteral("modified")).toDouble())};
}

QJsonObject exifJson(const PhotoExif &e)
{
    QJsonObject o{{QStringLiteral("time"), e.time}};
    // Unknown values are left out, not written as 0, because latitude 0 and longitude 0 are valid.
    // The presence of the keys is how exifOf() restores the flags.
    if (e.hasPosition) {
        o.insert(QStringLiteral("latitude"), e.latitude);
        o.insert(QStringLiteral("longitude"), e.longitude);
    }
    if (e.hasAltitude)
        o.insert(QStringLiteral("altitude"), e.altitude);
    return o;
}

PhotoExif exifOf(const QJsonObject &o)
{
    PhotoExif e;
    e.time = o.value(QStringLiteral("time")).toString();
    // Both coordinates are required: an object with only a latitude yields no position.
    e.hasPosition = o.contains(QStringLiteral("latitude")) && o.contains(QStringLiteral("longitude"));
    if (e.hasPosition) {
        e.latitude = o.value(QStringLiteral("latitude")).toDouble();
        e.longitude = o.value(QStringLiteral("longitude")).toDouble();
    }
    e.hasAltitude = o.contains(QStringLiteral("altitude"));
    if (e.hasAltitude)
        e.altitude = o.value(QStringLiteral("altitude")).toDouble();
    return e;
}

bool present(const QString &folder, const QString &relative)
{
    // An empty name counts as absent, so an entry lacking an output name is not reusable. A
    // directory of that name does not count either.
    return !relative.isEmpty() && QFileInfo(QDir(folder).filePath(relative)).isFile();
}

}

SourceStamp SourceStamp::of(const QString &path)
{
    const QFileInfo info(path);
    SourceStamp stamp;
    // The absolute path makes stamps comparable between runs started in different working
    // directories.
    stamp.path = info.absoluteFilePath();
    // For a missing path or a directory, size stays -1 and modified 0.
    if (info.isFile()) {
        stamp.size = info.size();
        stamp.modified = info.lastModified().toMSecsSinceEpoch();
    }
    return stamp;
}

// Expects a fresh manifest: photographs are merged into those already held and model inputs are
// appended. Any JSON object is accepted, even an empty one; absent keys become empty values, which
// later fail the reuse checks.
bool BuildManifest::read(const QString &folder)
{
    QFile file(QDir(folder).filePath(fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return false;
    const QJsonObject root = document.object();
    const QJsonObject photos = root.value(QStringLiteral("photos")).toObject();
    for (auto it = photos.begin(); it != photos.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        PhotoEntry entry;
        entry.source = stampOf(o.value(QStringLiteral("source")).toObject());
        entry.recipe = o.value(QStringLiteral("recipe")).toString();
        entry.photo = o.value(QStringLiteral("photo")).toString();
        entry.thumbnail = o.value(QStringLiteral("thumbnail")).toString();
        entry.undistorted = o.value(QStringLiteral("undistorted")).toBool();
        entry.exif = exifOf(o.value(QStringLiteral("exif")).toObject());
        m_photos.insert(it.key(), entry);
    }
    const QJsonObject model = root.value(QStringLiteral("model")).toObject();
    for (const QJsonValue &input : model.value(QStringLiteral("inputs")).toArray())
        m_model.inputs << stampOf(input.toObject());
    m_model.recipe = model.value(QStringLiteral("recipe")).toString();
    m_model.file = model.value(QStringLiteral("file")).toString();
    return true;
}

bool BuildManifest::write(const QString &folder, QString &error) const
{
    QJsonObject photos;
    // The hash has no fixed order, but QJsonObject sorts its keys, so the file lists photographs
    // by name.
    for (auto it = m_photos.begin(); it != m_photos.end(); ++it) {
        const PhotoEntry &e = it.value();
        photos.insert(it.key(), QJsonObject{{QStringLiteral("source"), stampJson(e.source)},
                                            {QStringLiteral("recipe"), e.recipe},
                                            {QStringLiteral("photo"), e.photo},
                                            {QStringLiteral("thumbnail"), e.thumbnail},
                                            {QStringLiteral("undistorted"), e.undistorted},
                                            {QStringLiteral("exif"), exifJson(e.exif)}});
    }
    QJsonArray inputs;
    for (const SourceStamp &s : m_model.inputs)
        inputs.append(stampJson(s));
    const QJsonObject root{{QStringLiteral("photos"), photos},
                           {QStringLiteral("model"), QJsonObject{{QStringLiteral("inputs"), inputs},
                                                                 {QStringLiteral("recipe"), m_model.recipe},
                                                                 {QStringLiteral("file"), m_model.file}}}};
    const QString path = QDir(folder).filePath(fileName());
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves the previous manifest in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit()) {
        // Passing both texts to one arg() call keeps a "%2" inside the path from being taken for a
        // placeholder.
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// The result points into m_photos, so it must not be kept across a later setPhoto() or read(). The
// undistorted flag and EXIF are not compared; the returned entry supplies them from the earlier
// build.
const PhotoEntry *BuildManifest::reusablePhoto(const QString &name, const PhotoEntry &wanted, const QString &folder) const
{
    const auto found = m_photos.constFind(name);
    if (found == m_photos.constEnd())
        return nullptr;
    const PhotoEntry &e = found.value();
    // The disk is checked last, only once the stored values match. A source with modified 2000
    // against a recorded 1000 already fails at the first comparison.
    const bool same = e.source == wanted.source && e.recipe == wanted.recipe && e.photo == wanted.photo
        && e.thumbnail == wanted.thumbnail && present(folder, e.photo) && present(folder, e.thumbnail);
    return same ? &e : nullptr;
}

bool BuildManifest::reusableModel(const ModelEntry &wanted, const QString &folder) const
{
    // The input lists are compared in order, so the same files listed differently count as a
    // change. A manifest without a model has an empty file name and fails in present().
    return m_model.inputs == wanted.inputs && m_model.recipe == wanted.recipe && m_model.file == wanted.file
        && present(folder, m_model.file);
}
