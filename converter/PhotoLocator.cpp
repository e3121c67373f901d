#include "PhotoLocator.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

PhotoLocator::PhotoLocator(const QString &nvmPath) : m_nvmFolder(QFileInfo(nvmPath).path()) {}

Photo PhotoLocator::find(const QString &name) const
{
    const QFileInfo here(name);
    if (!here.isFile() && here.isRelative() && QFileInfo(pathIn(m_nvmFolder, name)).isFile())
        return {m_nvmFolder, imageSize(pathIn(m_nvmFolder, name))};
    return {QString(), imageSize(name)};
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
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}
