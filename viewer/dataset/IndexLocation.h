#pragma once
// Where an index or project file came from, and how the paths it names are found.
#include <QString>

class IndexLocation {
public:
    IndexLocation() = default;
    // location: the file path or http:// or https:// URL the index was read from.
    explicit IndexLocation(const QString &location);

    // "http://" and "https://" URLs and absolute paths (including Windows drive
    // paths, which an index written on Windows carries) are kept; "./x" is taken
    // relative to the index's folder; any other relative path gives the text
    // "unrecognized source", which later fails to open.
    QString resolve(const QString &path) const;

    // Projects name their rasters bare (IMG_1.jpg), relative to the project itself:
    // such a name is resolved as if it began with "./".
    QString resolveRaster(const QString &path) const;

    // What resolve() answers for a path it cannot use.
    static QString unrecognizedSource() { return QStringLiteral("unrecognized source"); }

private:
    // "http://" and "https://" URLs and absolute paths.
    static bool isKeptAsIs(const QString &path);

    QString m_folder; // with a trailing separator, or the URL up to its last "/"
    bool m_keepsDotSlash = false; // URLs keep the "./" of the path
};
