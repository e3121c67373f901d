#pragma once
// Finds the photograph of a camera and reads its size from the image header
// (no decoding). A relative name is tried against the current directory first,
// then next to the NVM file, since reconstruction tools write names relative to it.
#include <QSize>
#include <QString>

struct Photo {
    QString folder; // the name is relative to it; empty for the current directory
    QSize size{0, 0}; // 0 x 0 when the picture is missing or unreadable
};

class PhotoLocator {
public:
    explicit PhotoLocator(const QString &nvmPath);

    Photo find(const QString &name) const;

    // Width and height as stored in the file; only regular files are opened.
    static QSize imageSize(const QString &path);

private:
    QString m_nvmFolder;
};

// name inside folder (empty: the current directory).
QString pathIn(const QString &folder, const QString &name);
