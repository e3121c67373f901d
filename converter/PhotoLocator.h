#pragma once
// Finds the photograph of a camera and reads its size from the image header
// (no decoding). Reconstruction tools name photographs relative to a folder of
// their own, so a relative name is looked for in a row of folders, first hit
// wins: the user's images folder, the current directory, the NVM file's
// folder, and the images folders of the usual reconstruction layouts
// (images/, ../images/ and ../../images/ from the NVM file's folder).
#include <QSize>
#include <QString>
#include <QStringList>

struct Photo {
    QString folder; // where the name was found ("." for the current directory); empty when not found
    QSize size{0, 0}; // 0 x 0 when the picture is missing or unreadable
    QStringList foldersTried; // in order, up to the one it was found in
};

class PhotoLocator {
public:
    // imagesFolder: searched first; empty for none.
    explicit PhotoLocator(const QString &nvmPath, const QString &imagesFolder = QString());

    Photo find(const QString &name) const;

    // Width and height as stored in the file; only regular files are opened.
    static QSize imageSize(const QString &path);

private:
    QStringList m_folders; // cleaned, each folder once
};

// name inside folder (empty or ".": the current directory).
QString pathIn(const QString &folder, const QString &name);

// The line that reports a photograph not found or not readable; empty when it was read.
QString photoProblem(const QString &name, const Photo &photo);
