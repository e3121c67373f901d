#pragma once
// What an earlier build made in the output folder, and from what: for every
// photograph its source file (size and modification time), how its picture
// was made, its output files and its EXIF; for the model its inputs. A second
// run reuses whatever is still up to date. The manifest also marks the folder
// as an earlier build, which may be written into again.
#include "PhotoExif.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

struct SourceStamp {
    QString path; // absolute
    qint64 size = -1;
    qint64 modified = 0; // milliseconds since the epoch

    static SourceStamp of(const QString &path);
    bool operator==(const SourceStamp &o) const { return path == o.path && size == o.size && modified == o.modified; }
};

struct PhotoEntry {
    SourceStamp source;
    QString recipe;     // how the picture was made (as is, or the undistortion's camera)
    QString photo, thumbnail; // relative to the output folder
    bool undistorted = false;
    PhotoExif exif;
};

struct ModelEntry {
    QList<SourceStamp> inputs;
    QString recipe;
    QString file; // relative to the output folder
};

class BuildManifest {
public:
    static QString fileName() { return QStringLiteral(".dataset-build.json"); }

    // False when the folder holds no readable manifest.
    bool read(const QString &folder);
    bool write(const QString &folder, QString &error) const;

    // The entry of an image name when it is up to date: same source, same recipe, outputs present.
    const PhotoEntry *reusablePhoto(const QString &name, const PhotoEntry &wanted, const QString &folder) const;
    bool reusableModel(const ModelEntry &wanted, const QString &folder) const;

    void setPhoto(const QString &name, const PhotoEntry &entry) { m_photos.insert(name, entry); }
    void setModel(const ModelEntry &entry) { m_model = entry; }

private:
    QHash<QString, PhotoEntry> m_photos;
    ModelEntry m_model;
};
