/*
 * Builds the list of folders a photograph may lie in once, at construction, and then tests a name
 * against them in order. The search asks only for a regular file, and the picture is opened
 * afterwards to get its size. What it learns travels in a Photo, from which photoProblem later
 * words the message, so find itself reports nothing.
 */
#include "PhotoLocator.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

PhotoLocator::PhotoLocator(const QString &nvmPath, const QString &imagesFolder)
{
    const QString nvmFolder = QFileInfo(nvmPath).path();
    QStringList candidates;
    if (!imagesFolder.isEmpty())
        candidates << imagesFolder;
    candidates << QStringLiteral(".") << nvmFolder;
    for (const char *images : {"images", "../images", "../../images"})
        candidates << nvmFolder + u'/' + QLatin1String(images);

    // The same folder reached twice (the NVM file in the current directory) is searched once.
    QStringList absolute;
    // Duplicates are judged by absolute path, but the cleaned spelling is kept. For "model.nvm"
    // without an images folder the list becomes ".", "images", "../images", "../../images": the
    // NVM file's folder is "." again and is dropped.
    for (const QString &candidate : candidates) {
        const QString folder = QDir::cleanPath(candidate);
        const QString where = QDir(folder).absolutePath();
        if (!absolute.contains(where)) {
            absolute << where;
            m_folders << folder;
        }
    }
}

Photo PhotoLocator::find(const QString &name) const
{
    // An absolute name leads to one place only.
    const QStringList folders = QDir::isAbsolutePath(name) ? QStringList{QFileInfo(name).path()} : m_folders;
    Photo photo;
    for (const QString &folder : folders) {
        photo.foldersTried << folder;
        // An absolute name passes through unchanged, since QDir::filePath returns such names as
        // they are.
        const QString path = pathIn(folder, name);
        if (QFileInfo(path).isFile()) {
            photo.folder = folder;
            photo.size = imageSize(path);
            // The first regular file ends the search even when its size stays 0 x 0, so an
            // unreadable picture hides a good one in a later folder.
            break;
        }
    }
    return photo;
}

QSize PhotoLocator::imageSize(const QString &path)
{
    // Devices and pipes are no pictures, and reading one could block.
    if (!QFileInfo(path).isFile())
        return {0, 0};
    QImageReader reader(path);
    QSize size = reader.size();
    if (!size.isValid()) // a format whose header does not tell: decode it
        size = reader.read().size();
    return size.isValid() ? size : QSize(0, 0);
}

QString pathIn(const QString &folder, const QString &name)
{
    return folder.isEmpty() || folder == u'.' ? name : QDir(folder).filePath(name);
}

QString photoProblem(const QString &name, const Photo &photo)
{
    QStringList tried;
    for (const QString &folder : photo.foldersTried)
        tried << u'"' + folder + u'"';
    // An empty folder is the mark for "not found", which is why the current directory has to be
    // ".". Both texts go into one arg call, so a "%2" inside a name is not taken for a
    // placeholder.
    if (photo.folder.isEmpty())
        return QStringLiteral("photograph \"%1\" not found; folders tried: %2").arg(name, tried.join(QStringLiteral(", ")));
    if (photo.size.isEmpty())
        return QStringLiteral("photograph \"%1\" cannot be read as a picture; folders tried: %2")
            .arg(pathIn(photo.folder, name), tried.join(QStringLiteral(", ")));
    return QString();
}
