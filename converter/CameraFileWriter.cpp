/*
 * Gives each camera of a dataset a small XML file named after its photograph. writeCameraFiles
 * walks the shots by index, derives path and label from the image name, and carries on past
 * failures, which turn its result false.
 */
#include "CameraFileWriter.h"

#include "PhotoLocator.h"
#include "TextFile.h"

#include <korm/CameraElement.h>

#include <QFileInfo>

QString cameraFileName(const QString &imageName)
{
    const QString jpg = QStringLiteral(".jpg"), xml = QStringLiteral(".xml");
    if (imageName.contains(jpg))
        return QString(imageName).replace(jpg, xml);
    const qsizetype dot = imageName.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder: in "a.b/IMG" the dot is at 1 and the slash
    // at 3, so nothing is cut.
    const bool hasExtension = dot > imageName.lastIndexOf(u'/');
    const QString name = (hasExtension ? imageName.left(dot) : imageName) + xml;
    return name == imageName ? imageName + xml : name;
}

QString cameraLabel(const QString &imageName)
{
    return QFileInfo(imageName).baseName() + QStringLiteral(".jpg");
}

QString cameraFileText(const korm::Shotd &shot, const QString &label)
{
    const QString l = attributeText(label);
    return QStringLiteral("<PlexaRaster label=\"") + l + QStringLiteral("\"> \n") + korm::writeCameraText(shot)
         + QStringLiteral("<Plane semantic=\"\" filename=\"") + l + QStringLiteral("\"/>\n</PlexaRaster>");
}

bool writeCameraFiles(const Dataset &dataset, QStringList &problems)
{
    bool written = true;
    for (std::size_t i = 0; i < dataset.shots.size(); ++i) {
        // value() gives an empty string past the end of a shorter list, where indexing would be
        // out of bounds.
        const QString name = dataset.imageNames.value(qsizetype(i));
        if (name.isEmpty()) { // a camera line missing from a short file
            problems << QStringLiteral("no camera file for camera %1 of \"%2\": it has no image name")
                            .arg(QString::number(i), dataset.plyName);
            written = false;
            continue;
        }
        const QString path = pathIn(dataset.imageFolders.value(qsizetype(i)), cameraFileName(name));
        // The &= still calls writeTextFile after an earlier failure.
        written &= writeTextFile(path, cameraFileText(dataset.shots[i], cameraLabel(name)).toLocal8Bit(), problems);
    }
    return written;
}
