/*
 * Builds the project document as one string and hands it to writeTextFile in the local 8-bit
 * encoding. The text is put together by hand, and the DOM library serves only to carry each
 * camera's attributes from korm::writeCameraElement to cameraElementText, which sorts and prints
 * them. Each shot is matched by index with its image name and the folder it was found in.
 */
#include "ProjectWriter.h"

#include "TextFile.h"

#include <korm/CameraElement.h>

#include <QDir>
#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QFileInfo>

#include <algorithm>

namespace {

// Listed attributes rank 0 to 6 and any other gets 7, so unknown ones follow the known ones.
int writingOrder(const QString &attribute)
{
    static const QStringList order = {
        QStringLiteral("TranslationVector"), QStringLiteral("RotationMatrix"), QStringLiteral("FocalMm"),
        QStringLiteral("LensDistortion"),    QStringLiteral("PixelSizeMm"),    QStringLiteral("ViewportPx"),
        QStringLiteral("CenterPx")};
    const qsizetype position = order.indexOf(attribute);
    return position < 0 ? int(order.size()) : int(position);
}

}

QString cameraElementText(const QDomElement &camera)
{
    const QDomNamedNodeMap attributes = camera.attributes();
    QStringList names;
    for (int i = 0; i < attributes.count(); ++i)
        names << attributes.item(i).nodeName();
    // Equal ranks occur only among unlisted attributes; comparing their names keeps the order
    // fixed for those too.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int ka = writingOrder(a), kb = writingOrder(b);
        return ka != kb ? ka < kb : a < b;
    });

    // Only the tag and its attributes are printed; child nodes would be dropped.
    QString text = u'<' + camera.tagName();
    for (const QString &name : names)
        text += u' ' + name + QStringLiteral("=\"") + attributeText(camera.attribute(name)) + u'"';
    return text + QStringLiteral("/>\n");
}

QString rasterFileName(const QString &name, const QString &photoFolder, const QString &projectFolder)
{
    const QDir project(QDir(projectFolder).absolutePath());
    // The empty folder has to be tested first, because QDir takes an empty path for the current
    // directory. Both sides of the comparison are absolute, so "." and the full path of the same
    // folder match.
    if (photoFolder.isEmpty() || QDir::isAbsolutePath(name) || QDir(photoFolder).absolutePath() == project.path())
        return name;
    // With name "a.jpg", photo folder "set/images" and project folder "set", the result is
    // "images/a.jpg".
    return project.relativeFilePath(QDir::cleanPath(QDir(photoFolder).absoluteFilePath(name)));
}

QString projectText(const Dataset &dataset, const QString &projectFolder)
{
    // The cloud is always written beside the project, so the reference is its bare file name.
    const QString label = attributeText(dataset.plyName);
    // For "data/m.nvm_0.ply" the label keeps the whole path while the file name becomes
    // "./m.nvm_0.ply".
    const QString cloud = attributeText(QFileInfo(dataset.plyName).fileName());
    QString text = QStringLiteral("<!DOCTYPE PlexaDocument>\n<PlexaProject>\n<MeshGroup>\n<PlexaMesh label=\"") + label
                 + QStringLiteral("\" filename=\"./") + cloud
                 + QStringLiteral("\">\n<PlexaMatrix44>\n1 0 0 0 \n0 1 0 0 \n0 0 1 0 \n0 0 0 1 \n</PlexaMatrix44>\n"
                                  "</PlexaMesh>\n</MeshGroup>\n<RasterGroup>\n");

    // Needed only to create elements; they are never attached to it, and it is not written out.
    QDomDocument document{QString()};
    for (std::size_t i = 0; i < dataset.shots.size(); ++i) {
        // value() gives an empty string past the end of a list, so a missing name or folder does
        // not stop the loop.
        const QString name = dataset.imageNames.value(qsizetype(i));
        const QString file = rasterFileName(name, dataset.imageFolders.value(qsizetype(i)), projectFolder);
        text += QStringLiteral(" <PlexaRaster label=\"") + attributeText(name) + QStringLiteral("\">\n ")
              + cameraElementText(korm::writeCameraElement(dataset.shots[i], document))
              + QStringLiteral(" <Plane semantic=\"\" fileName=\"") + attributeText(file)
              + QStringLiteral("\"/>\n</PlexaRaster>");
    }
    return text + QStringLiteral("</RasterGroup>\n </PlexaProject>");
}

bool writeProject(const QString &fileName, const Dataset &dataset, QStringList &problems)
{
    return writeTextFile(fileName, projectText(dataset, QFileInfo(fileName).path()).toLocal8Bit(), problems);
}
