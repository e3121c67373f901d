#include "lumifoldIndexRead.h"

#include "IndexPath.h"
#include "IndexText.h"

#include <shell/GlobalOptions.h>

#include <korm/CameraElement.h>
#include <korm/NumberText.h>

#include <QDomDocument>

#include <cmath>
#include <memory>

namespace {

const QString wrongIndexFormat = QStringLiteral("Wrong index file format");

template <class T>
korm::Point3<T> pointFrom(const korm::Pieces &pieces)
{
    return {T(korm::realAt(pieces, 0)), T(korm::realAt(pieces, 1)), T(korm::realAt(pieces, 2))};
}

std::array<float, 4> colourFrom(const korm::Pieces &pieces)
{
    return {float(korm::realAt(pieces, 0)), float(korm::realAt(pieces, 1)), float(korm::realAt(pieces, 2)), 1.0f};
}

}

bool lumifoldIndexRead::readIndex(char *bytes, int length, const QString &location)
{
    m_location = location;
    std::unique_ptr<char[]> owned(bytes);
    const QString text = bytes ? decodeIndexText(QByteArrayView(bytes, qMax(length, 0))) : QString();
    owned.reset();

    QDomDocument document;
    if (text.isEmpty() || !document.setContent(text, false)) {
        emit error(QStringLiteral("Wrong file format"), tr("Failed to parse index file!"));
        return false;
    }
    const QDomElement root = document.documentElement();
    if (root.tagName() == QLatin1String("scene"))
        return readScene(root);
    if (root.tagName() == QLatin1String("PlexaProject"))
        return readProject(root);
    reportTagMismatch(QStringLiteral("scene|PlexaProject"), root.tagName());
    return false;
}

QString lumifoldIndexRead::resolvePath(const QString &path) const
{
    return resolveIndexPath(path, m_location);
}

bool lumifoldIndexRead::readScene(const QDomElement &scene)
{
    if (scene.hasAttribute(QStringLiteral("upDir")))
        upDir = pointFrom<float>(korm::blankSections(scene.attribute(QStringLiteral("upDir"))));
    if (scene.hasAttribute(QStringLiteral("forwardDir")))
        forwardDir = pointFrom<float>(korm::blankSections(scene.attribute(QStringLiteral("forwardDir"))));

    using Reader = bool (lumifoldIndexRead::*)(const QDomElement &);
    static const std::pair<QLatin1String, Reader> readers[] = {
        {QLatin1String("collection"), &lumifoldIndexRead::readCollection},
        {QLatin1String("model"), &lumifoldIndexRead::readModel},
        {QLatin1String("background"), &lumifoldIndexRead::readBackground},
        {QLatin1String("camera"), &lumifoldIndexRead::readCamera},
        {QLatin1String("lighting"), &lumifoldIndexRead::readLighting},
        {QLatin1String("frame"), &lumifoldIndexRead::readFrame},
    };
    for (QDomNode node = scene.firstChild(); !node.isNull(); node = node.nextSibling()) {
        Reader reader = nullptr;
        if (node.isElement())
            for (const auto &[tag, read] : readers)
                if (node.nodeName() == tag)
                    reader = read;
        if (!reader) {
            reportUnknownTag(node.nodeName());
            return false;
        }
        if (!(this->*reader)(node.toElement()))
            return false;
    }
    return true;
}

bool lumifoldIndexRead::readModel(const QDomElement &model)
{
    if (!requireAttribute(model, QStringLiteral("filename")))
        return false;
    modelPath = resolvePath(model.attribute(QStringLiteral("filename")));
    return true;
}

bool lumifoldIndexRead::readFrame(const QDomElement &frame)
{
    if (!requireAttribute(frame, QStringLiteral("transform")))
        return false;
    m_modelTransform = korm::matrixFromText<double>(frame.attribute(QStringLiteral("transform")));

    // Optional, but a missing one is still worth telling: the map and metric features need them.
    for (const char *name : {"metric_offset", "map_name", "map_bottom_corner", "map_top_corner"})
        requireAttribute(frame, QLatin1String(name));
    const auto point = [&frame](const char *name) {
        return pointFrom<double>(korm::blankRuns(frame.attribute(QLatin1String(name))));
    };
    m_metricOffset = point("metric_offset");
    mapName = frame.attribute(QStringLiteral("map_name"));
    m_mapBottomCorner = point("map_bottom_corner");
    m_mapTopCorner = point("map_top_corner");
    return true;
}

bool lumifoldIndexRead::readCamera(const QDomElement &camera)
{
    for (QDomNode node = camera.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QString tag = node.nodeName();
        if (node.isElement() && tag == QLatin1String("StartCam")) {
            startCamera = readStrictCamera(node);
            GlobalOptions::startCamera = readStrictCamera(node);
        } else if (node.isElement() && tag == QLatin1String("physic")) {
            speed = float(korm::toReal(node.toElement().attribute(QStringLiteral("speed"))));
            GlobalOptions::speed = speed;
        } else {
            reportUnknownTag(tag);
            return false;
        }
    }
    return true;
}

bool lumifoldIndexRead::readLighting(const QDomElement &lighting)
{
    if (!requireAttribute(lighting, QStringLiteral("enabled")))
        return false;
    lightingEnabled = lighting.attribute(QStringLiteral("enabled")) == QLatin1String("true");
    return true;
}

bool lumifoldIndexRead::readBackground(const QDomElement &background)
{
    if (!requireAttribute(background, QStringLiteral("rgb")))
        return false;
    backgroundColor = colourFrom(korm::blankRuns(background.attribute(QStringLiteral("rgb"))));
    GlobalOptions::backgroundColor = backgroundColor;
    // The description and the process-wide record number the kinds differently.
    backgroundKind = 0;
    GlobalOptions::sceneBackgroundKind = 0;
    backgroundVertices.clear();
    GlobalOptions::sceneBackgroundVertices.clear();

    const QDomNode kind = background.firstChild();
    if (kind.isNull())
        return true;
    if (kind.isElement() && kind.nodeName() == QLatin1String("sphere")) {
        for (QDomNode node = kind.firstChild(); !node.isNull(); node = node.nextSibling()) {
            if (!node.isElement() || node.nodeName() != QLatin1String("vertex")) {
                reportTagMismatch(QStringLiteral("vertex"), node.nodeName());
                return false;
            }
            const QDomElement vertex = node.toElement();
            const korm::Pieces rgb = korm::blankRuns(vertex.attribute(QStringLiteral("rgb")));
            const std::array<float, 4> band{float(korm::realAt(rgb, 0)), float(korm::realAt(rgb, 1)),
                                            float(korm::realAt(rgb, 2)),
                                            float(korm::toReal(vertex.attribute(QStringLiteral("height"))))};
            backgroundVertices.append(band);
            GlobalOptions::sceneBackgroundVertices.push_back(band);
            backgroundKind = 2;
            GlobalOptions::sceneBackgroundKind = 1;
        }
        return true;
    }
    if (kind.isElement() && kind.nodeName() == QLatin1String("orthoPlane")) {
        backgroundKind = 1;
        GlobalOptions::sceneBackgroundKind = 2;
        return true;
    }
    reportTagMismatch(QStringLiteral("sphere"), kind.nodeName());
    return false;
}

bool lumifoldIndexRead::readCollection(const QDomElement &element)
{
    if (!requireAttribute(element, QStringLiteral("thumbnailBar"))
        || !requireAttribute(element, QStringLiteral("shotColor")))
        return false;

    ImageCollection collection;
    collection.m_name = element.attribute(QStringLiteral("name"));
    const QString bar = element.attribute(QStringLiteral("thumbnailBar"));
    if (bar == QLatin1String("top"))
        collection.m_thumbnailBarPosition = 1;
    collection.m_shotColor = colourFrom(korm::blankRunsUntrimmed(element.attribute(QStringLiteral("shotColor"))));
    if (element.hasAttribute(QStringLiteral("frameletsScale")))
        collection.m_frameletsScale = float(korm::toReal(element.attribute(QStringLiteral("frameletsScale"))));
    if (element.hasAttribute(QStringLiteral("projectionReliability")))
        collection.m_projectionReliability =
            float(korm::toReal(element.attribute(QStringLiteral("projectionReliability"))));
    korm::Matrix44f shotFrame;
    if (element.hasAttribute(QStringLiteral("shotFrame")))
        shotFrame = korm::matrixFromText<float>(element.attribute(QStringLiteral("shotFrame")));

    QList<int> ids;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement() || node.nodeName() != QLatin1String("shot")) {
            reportTagMismatch(QStringLiteral("shot"), node.nodeName());
            return false;
        }
        if (!readShot(node.toElement(), shotFrame, collection, ids))
            return false;
    }

    // Ids must be exactly 0..n-1, each once; anything else would leave holes or
    // point outside the lists.
    const int count = int(ids.size());
    collection.m_idToPosition = QList<int>(count, -1);
    for (int position = 0; position < count; ++position) {
        const int id = ids[position];
        if (id < 0 || id >= count || collection.m_idToPosition[id] != -1) {
            emit error(wrongIndexFormat, tr("Shot id \"%1\" is outside 0..%2 or repeated!").arg(id).arg(count - 1));
            return false;
        }
        collection.m_idToPosition[id] = position;
    }
    collections.append(collection);
    return true;
}

bool lumifoldIndexRead::readShot(const QDomElement &shot, const korm::Matrix44f &shotFrame,
                                 ImageCollection &collection, QList<int> &ids)
{
    for (const char *name : {"id", "sem", "colormap", "thumbnail", "projectable", "depth"})
        if (!requireAttribute(shot, QLatin1String(name)))
            return false;

    ids.append(korm::toInt(shot.attribute(QStringLiteral("id"))));
    collection.m_sems.append(korm::toInt(shot.attribute(QStringLiteral("sem"))));
    collection.m_images.append(resolvePath(shot.attribute(QStringLiteral("colormap"))));
    collection.m_thumbnails.append(resolvePath(shot.attribute(QStringLiteral("thumbnail"))));

    // Stored as written; the photo metadata functions interpret them.
    const auto text = [this, &shot](const char *name, const char *fallback) {
        const QLatin1String key(name);
        requireAttribute(shot, key);
        return shot.attribute(key, QLatin1String(fallback));
    };
    collection.m_longitudes.append(text("longitude", "E  0d 0m 0.0s"));
    collection.m_latitudes.append(text("latitude", "N  0d 0m 0.0s"));
    collection.m_altitudes.append(text("altitude", "0.0 m"));
    collection.m_times.append(text("time", "0.0"));

    if (shot.attribute(QStringLiteral("projectable")) != QLatin1String("true"))
        return true;
    const float depth = float(korm::toReal(shot.attribute(QStringLiteral("depth"))));
    if (!std::isfinite(depth))
        return true;
    korm::Shotf camera = readStrictCamera(shot.firstChild());
    camera.applySimilarity(shotFrame);
    collection.m_shots.append(camera);
    collection.m_depths.append(depth);
    return true;
}

bool lumifoldIndexRead::readProject(const QDomElement &project)
{
    QList<korm::Shotf> cameras;
    QStringList planes;
    QStringList meshes;
    for (QDomElement group = project.firstChildElement(); !group.isNull(); group = group.nextSiblingElement()) {
        if (group.tagName() == QLatin1String("RasterGroup")) {
            for (QDomElement raster = group.firstChildElement(QStringLiteral("PlexaRaster")); !raster.isNull();
                 raster = raster.nextSiblingElement(QStringLiteral("PlexaRaster"))) {
                korm::Shotf camera;
                QString plane;
                for (QDomElement part = raster.firstChildElement(); !part.isNull(); part = part.nextSiblingElement()) {
                    if (part.tagName() == QLatin1String("KormCamera"))
                        camera = korm::readCameraElement<float>(part, false);
                    else if (part.tagName() == QLatin1String("Plane"))
                        plane = part.attribute(QStringLiteral("fileName"));
                }
                cameras.append(camera);
                planes.append(plane);
            }
        } else if (group.tagName() == QLatin1String("MeshGroup")) {
            for (QDomElement mesh = group.firstChildElement(QStringLiteral("PlexaMesh")); !mesh.isNull();
                 mesh = mesh.nextSiblingElement(QStringLiteral("PlexaMesh"))) {
                if (!mesh.hasAttribute(QStringLiteral("filename")))
                    break;
                meshes.append(mesh.attribute(QStringLiteral("filename")));
            }
        }
    }

    ImageCollection collection;
    collection.m_shotColor = {0.9f, 0.9f, 0.9f, 1.0f};
    for (int i = 0; i < planes.size(); ++i) {
        const QString image = resolveProjectRasterPath(planes[i], m_location);
        collection.m_images.append(image);
        collection.m_thumbnails.append(image);
        collection.m_shots.append(cameras[i]);
        collection.m_depths.append(1000.0f);
        collection.m_idToPosition.append(i);
        collection.m_sems.append(i + 1);
    }
    collections.append(collection);
    if (!meshes.isEmpty())
        modelPath = resolvePath(meshes.first());
    backgroundKind = 1;
    return true;
}

korm::Shotf lumifoldIndexRead::readStrictCamera(const QDomNode &node)
{
    QString missing;
    const korm::Shotf camera = korm::readCameraElement<float>(node.toElement(), true, &missing);
    if (!missing.isEmpty())
        reportMissingAttribute(missing, node.nodeName());
    return camera;
}

bool lumifoldIndexRead::requireAttribute(const QDomElement &element, const QString &name)
{
    if (element.hasAttribute(name))
        return true;
    reportMissingAttribute(name, element.tagName());
    return false;
}

void lumifoldIndexRead::reportUnknownTag(const QString &tag)
{
    emit error(wrongIndexFormat, tr("Unknown tag: \"%1\"!").arg(tag));
}

void lumifoldIndexRead::reportTagMismatch(const QString &expected, const QString &found)
{
    emit error(wrongIndexFormat, tr("Expected \"%1\" tag, but found \"%2\"!").arg(expected, found));
}

void lumifoldIndexRead::reportMissingAttribute(const QString &attribute, const QString &tag)
{
    emit error(wrongIndexFormat, tr("Expected \"%1\" attribute in tag \"%2\"!").arg(attribute, tag));
}
