/*
 * Turns the text of an index or project document into the description fields in one forward pass.
 * readIndex() picks readScene() or readProject() by the root tag, and these pass the one stream
 * down through nested child cursors, a successful reader leaving it on the end tag of its own
 * element. Problems are queued in m_reports, and a false result climbs through the readers and
 * ends the interpretation, though not the check for well-formed XML. Only after that check are
 * scene values copied to GlobalOptions and the queued reports emitted; an XML error resets the
 * description instead.
 */
#include "lumifoldIndexRead.h"

#include "IndexText.h"
#include "XmlChildCursor.h"

#include <shell/GlobalOptions.h>

#include <korm/CameraElement.h>
#include <korm/NumberText.h>

#include <QXmlStreamReader>

#include <cmath>
#include <memory>

namespace {

const QString wrongIndexFormat = QStringLiteral("Wrong index file format");

// Lets korm::readCameraAttributes() look attributes up through has() and value(). It holds only a
// reference, so the attributes must outlive it; both uses here build it as a temporary for a
// single call.
struct StreamAttributes {
    const QXmlStreamAttributes &attributes;
    bool has(QLatin1StringView name) const { return attributes.hasAttribute(name); }
    QStringView value(QLatin1StringView name) const { return attributes.value(name); }
};

// Takes pieces 0 to 2 and ignores further ones. T sets the precision kept: float for directions,
// double for metric positions.
template <class T>
korm::Point3<T> pointFrom(const korm::Pieces &pieces)
{
    return {T(korm::realAt(pieces, 0)), T(korm::realAt(pieces, 1)), T(korm::realAt(pieces, 2))};
}

// Alpha is fixed at 1 and a fourth piece is ignored: the pieces 0.2, 0.4, 0.6, 0.5 give (0.2, 0.4,
// 0.6, 1).
std::array<float, 4> colourFrom(const korm::Pieces &pieces)
{
    return {float(korm::realAt(pieces, 0)), float(korm::realAt(pieces, 1)), float(korm::realAt(pieces, 2)), 1.0f};
}

QString text(const QXmlStreamAttributes &attributes, QLatin1StringView name)
{
    return attributes.value(name).toString();
}

}

bool lumifoldIndexRead::readIndex(char *bytes, int length, const QString &location)
{
    // Has to come before the parsing, because the element readers resolve paths against it as they
    // go.
    m_location = IndexLocation(location);
    std::unique_ptr<char[]> owned(bytes);
    // Null bytes and a negative length both count as empty input, which then ends as an XML error
    // because no root element is found.
    const QString text = bytes ? decodeIndexText(QByteArrayView(bytes, qMax(length, 0))) : QString();
    // Frees the raw buffer before parsing; neither bytes nor a view into it may be used below this
    // line.
    owned.reset();

    QXmlStreamReader xml(text);
    // Must be set before the first token. With namespace processing on, a tag such as "a:b" with
    // an undeclared prefix would be an XML error and discard everything; off, it is just a name
    // that is matched as a whole.
    xml.setNamespaceProcessing(false);
    bool succeeded = false;
    if (xml.readNextStartElement()) {
        const QStringView root = xml.qualifiedName();
        if (root == QLatin1StringView("scene"))
            succeeded = readScene(xml);
        else if (root == QLatin1StringView("PlexaProject"))
            succeeded = readProject(xml);
        else
            reportTagMismatch(QStringLiteral("scene|PlexaProject"), root.toString());
    }
    // Reading stops at a failing element, but the rest must still be well-formed.
    while (!xml.atEnd())
        xml.readNext();

    if (xml.hasError()) {
        // Resets the description part only, which needs the cast because the QObject base cannot
        // be assigned. Values read before the error go back to their defaults, and the queued
        // reports are never emitted.
        static_cast<lumifoldIndex &>(*this) = lumifoldIndex();
        emit error(QStringLiteral("Wrong file format"), tr("Failed to parse index file!"));
        return false;
    }
    // Also runs when an element failed: a scene with a good background followed by an unknown tag
    // still publishes the background, although the result is false. Publishing comes before the
    // reports, so a directly connected slot already sees the new values.
    publishSceneValues();
    for (const auto &[title, message] : m_reports)
        emit error(title, message);
    return succeeded;
}

// Copies only what the document set, so a scene without a start camera leaves the process-wide one
// as it was. A project file raises none of the three flags and therefore publishes nothing.
void lumifoldIndexRead::publishSceneValues() const
{
    if (m_backgroundRead) {
        GlobalOptions::backgroundColor = backgroundColor;
        // The process-wide record numbers the kinds differently: 1 sphere, 2 ground plane.
        GlobalOptions::sceneBackgroundKind = backgroundKind == 2   ? BackgroundKind::Sphere
                                             : backgroundKind == 1 ? BackgroundKind::GroundPlane
                                                                   : BackgroundKind::PlainColour;
        GlobalOptions::sceneBackgroundVertices.assign(backgroundVertices.cbegin(), backgroundVertices.cend());
    }
    if (m_startCameraRead)
        GlobalOptions::startCamera = startCamera;
    if (m_speedRead)
        GlobalOptions::speed = speed;
}

// Works through the children in document order and stops at the first failure. Collections
// accumulate, while a repeated element of another kind overwrites the values of the earlier one.
// Absent direction attributes keep their defaults without a report.
bool lumifoldIndexRead::readScene(QXmlStreamReader &xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    if (attributes.hasAttribute(QLatin1StringView("upDir")))
        upDir = pointFrom<float>(korm::blankSections(attributes.value(QLatin1StringView("upDir"))));
    if (attributes.hasAttribute(QLatin1StringView("forwardDir")))
        forwardDir = pointFrom<float>(korm::blankSections(attributes.value(QLatin1StringView("forwardDir"))));

    using Reader = bool (lumifoldIndexRead::*)(QXmlStreamReader &);
    // A new scene element needs a row here. Its reader must consume the whole element on success,
    // or the cursor would take an inner end tag for the end of the scene.
    static const std::pair<QLatin1StringView, Reader> readers[] = {
        {QLatin1StringView("collection"), &lumifoldIndexRead::readCollection},
        {QLatin1StringView("model"), &lumifoldIndexRead::readModel},
        {QLatin1StringView("background"), &lumifoldIndexRead::readBackground},
        {QLatin1StringView("camera"), &lumifoldIndexRead::readCamera},
        {QLatin1StringView("lighting"), &lumifoldIndexRead::readLighting},
        {QLatin1StringView("frame"), &lumifoldIndexRead::readFrame},
    };
    XmlChildCursor children(xml);
    while (children.next()) {
        Reader reader = nullptr;
        if (children.isElement())
            for (const auto &[tag, read] : readers)
                if (xml.qualifiedName() == tag)
                    reader = read;
        // Comments, processing instructions and non-blank text have no reader either, so they too
        // count as unknown tags and end the reading.
        if (!reader) {
            reportUnknownTag(children.nodeName());
            return false;
        }
        // A reader that returns false has already queued its report, so none is added here.
        if (!(this->*reader)(xml))
            return false;
    }
    return true;
}

bool lumifoldIndexRead::readModel(QXmlStreamReader &xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    if (!requireAttribute(attributes, QLatin1StringView("filename"), xml.qualifiedName()))
        return false;
    modelPath = resolvePath(text(attributes, QLatin1StringView("filename")));
    xml.skipCurrentElement();
    return true;
}

// Only the transform is mandatory. Each of the other four attributes is reported when missing, but
// the element still succeeds.
bool lumifoldIndexRead::readFrame(QXmlStreamReader &xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    if (!requireAttribute(attributes, QLatin1StringView("transform"), xml.qualifiedName()))
        return false;
    m_modelTransform = korm::matrixFromText<double>(attributes.value(QLatin1StringView("transform")));

    // Optional, but a missing one is still worth telling: the map and metric features need them.
    for (const char *name : {"metric_offset", "map_name", "map_bottom_corner", "map_top_corner"})
        requireAttribute(attributes, QLatin1StringView(name), xml.qualifiedName());
    const auto point = [&attributes](const char *name) {
        return pointFrom<double>(korm::blankRuns(attributes.value(QLatin1StringView(name))));
    };
    // Metric positions need doubles: a latitude of 43.7 degrees is about 4864662 metres, where
    // neighbouring floats lie 0.5 apart.
    m_metricOffset = point("metric_offset");
    mapName = text(attributes, QLatin1StringView("map_name"));
    m_mapBottomCorner = point("map_bottom_corner");
    m_mapTopCorner = point("map_top_corner");
    xml.skipCurrentElement();
    return true;
}

// Both children are optional and may come in any order; a repeated one replaces the earlier
// values. A camera with a missing attribute is reported but does not fail the element.
bool lumifoldIndexRead::readCamera(QXmlStreamReader &xml)
{
    XmlChildCursor children(xml);
    while (children.next()) {
        const QString tag = children.nodeName();
        if (children.isElement() && tag == QLatin1StringView("StartCam")) {
            // A missing attribute is told twice: for the description and for the process-wide copy.
            const size_t reports = m_reports.size();
            startCamera = readStrictCamera(xml.attributes(), tag);
            // readStrictCamera() queues at most one report, so repeating the last one doubles
            // exactly that.
            if (m_reports.size() > reports)
                m_reports.push_back(m_reports.back());
            m_startCameraRead = true;
        } else if (children.isElement() && tag == QLatin1StringView("physic")) {
            speed = float(korm::toReal(xml.attributes().value(QLatin1StringView("speed"))));
            m_speedRead = true;
        } else {
            reportUnknownTag(tag);
            return false;
        }
        children.skipElement();
    }
    return true;
}

bool lumifoldIndexRead::readLighting(QXmlStreamReader &xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    if (!requireAttribute(attributes, QLatin1StringView("enabled"), xml.qualifiedName()))
        return false;
    // Only the exact text "true" switches lighting on; "True" or "1" leaves it off.
    lightingEnabled = attributes.value(QLatin1StringView("enabled")) == QLatin1StringView("true");
    xml.skipCurrentElement();
    return true;
}

bool lumifoldIndexRead::readBackground(QXmlStreamReader &xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    if (!requireAttribute(attributes, QLatin1StringView("rgb"), xml.qualifiedName()))
        return false;
    backgroundColor = colourFrom(korm::blankRuns(attributes.value(QLatin1StringView("rgb"))));
    // Kind and vertices start afresh, so a second background element replaces the first instead of
    // adding its vertices to it. The flag is raised before the children are read, so the colour is
    // published even if a child fails.
    backgroundKind = 0;
    backgroundVertices.clear();
    m_backgroundRead = true;

    // Only the first child says what kind of background this is.
    XmlChildCursor children(xml);
    // A background without children is a plain colour. The cursor already stands on its end tag,
    // so nothing is left to skip.
    if (!children.next())
        return true;
    const QString kind = children.nodeName();
    if (children.isElement() && kind == QLatin1StringView("sphere")) {
        if (!readSphere(xml))
            return false;
    } else if (children.isElement() && kind == QLatin1StringView("orthoPlane")) {
        backgroundKind = 1;
        children.skipElement();
    } else {
        reportTagMismatch(QStringLiteral("sphere"), kind);
        return false;
    }
    // Later children are passed over unreported: an orthoPlane followed by a sphere stays kind 1.
    children.finish();
    return true;
}

bool lumifoldIndexRead::readSphere(QXmlStreamReader &xml)
{
    XmlChildCursor vertices(xml);
    while (vertices.next()) {
        if (!vertices.isElement() || xml.qualifiedName() != QLatin1StringView("vertex")) {
            reportTagMismatch(QStringLiteral("vertex"), vertices.nodeName());
            return false;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        const korm::Pieces rgb = korm::blankRuns(attributes.value(QLatin1StringView("rgb")));
        backgroundVertices.append({float(korm::realAt(rgb, 0)), float(korm::realAt(rgb, 1)),
                                   float(korm::realAt(rgb, 2)),
                                   float(korm::toReal(attributes.value(QLatin1StringView("height"))))});
        // Set per vertex, so a sphere without vertices keeps kind 0 and shows as a plain colour.
        backgroundKind = 2;
        vertices.skipElement();
    }
    return true;
}

bool lumifoldIndexRead::readCollection(QXmlStreamReader &xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    // The first missing attribute ends the check, so at most one of the two is reported.
    if (!requireAttribute(attributes, QLatin1StringView("thumbnailBar"), xml.qualifiedName())
        || !requireAttribute(attributes, QLatin1StringView("shotColor"), xml.qualifiedName()))
        return false;

    // Filled locally and appended only at the very end: a failing shot or a bad id leaves no
    // half-read collection in the list.
    ImageCollection collection;
    collection.m_name = text(attributes, QLatin1StringView("name"));
    if (attributes.value(QLatin1StringView("thumbnailBar")) == QLatin1StringView("top"))
        collection.m_thumbnailBarPosition = 1;
    collection.m_shotColor = colourFrom(korm::blankRunsUntrimmed(attributes.value(QLatin1StringView("shotColor"))));
    if (attributes.hasAttribute(QLatin1StringView("frameletsScale")))
        collection.m_frameletsScale = float(korm::toReal(attributes.value(QLatin1StringView("frameletsScale"))));
    if (attributes.hasAttribute(QLatin1StringView("projectionReliability")))
        collection.m_projectionReliability =
            float(korm::toReal(attributes.value(QLatin1StringView("projectionReliability"))));
    korm::Matrix44f shotFrame;
    if (attributes.hasAttribute(QLatin1StringView("shotFrame")))
        shotFrame = korm::matrixFromText<float>(attributes.value(QLatin1StringView("shotFrame")));

    // Runs parallel to the photograph lists: ids[k] is the id written on the k-th shot element.
    QList<int> ids;
    XmlChildCursor shots(xml);
    while (shots.next()) {
        if (!shots.isElement() || xml.qualifiedName() != QLatin1StringView("shot")) {
            reportTagMismatch(QStringLiteral("shot"), shots.nodeName());
            return false;
        }
        if (!readShot(xml, shotFrame, collection, ids))
            return false;
    }

    // Ids must be exactly 0..n-1, each once; anything else would leave holes or
    // point outside the lists.
    const int count = int(ids.size());
    // Inverts the ids: 2, 0, 1 in document order give the table 1, 2, 0, so id 2 is found at
    // position 0. With n ids all in range and none repeated, no entry can remain -1.
    collection.m_idToPosition = QList<int>(count, -1);
    for (int position = 0; position < count; ++position) {
        const int id = ids[position];
        // The range tests must come first, since they guard the lookup. Ids 1, 2 fail at 2,
        // because two shots allow only 0..1; ids 0, 0 fail at the second, whose entry is already
        // taken.
        if (id < 0 || id >= count || collection.m_idToPosition[id] != -1) {
            report(wrongIndexFormat, tr("Shot id \"%1\" is outside 0..%2 or repeated!").arg(id).arg(count - 1));
            return false;
        }
        collection.m_idToPosition[id] = position;
    }
    collections.append(collection);
    return true;
}

// Adds one entry per shot to the ids and to the image, thumbnail, sem and text lists, which share
// the shot's position as index. Cameras, depths and shot positions grow only for projectable shots
// with a finite depth, so they have an index of their own.
bool lumifoldIndexRead::readShot(QXmlStreamReader &xml, const korm::Matrix44f &shotFrame,
                                 ImageCollection &collection, QList<int> &ids)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    const QStringView tag = xml.qualifiedName();
    // Checked before anything is appended, so a shot that fails here leaves no list longer than
    // the others.
    for (const char *name : {"id", "sem", "colormap", "thumbnail", "projectable", "depth"})
        if (!requireAttribute(attributes, QLatin1StringView(name), tag))
            return false;

    ids.append(korm::toInt(attributes.value(QLatin1StringView("id"))));
    collection.m_sems.append(korm::toInt(attributes.value(QLatin1StringView("sem"))));
    collection.m_images.append(resolvePath(text(attributes, QLatin1StringView("colormap"))));
    collection.m_thumbnails.append(resolvePath(text(attributes, QLatin1StringView("thumbnail"))));

    // Stored as written; the photo metadata functions interpret them.
    const auto optionalText = [&](const char *name, const char *fallback) {
        const QLatin1StringView key(name);
        return requireAttribute(attributes, key, tag) ? text(attributes, key) : QString::fromLatin1(fallback);
    };
    collection.m_longitudes.append(optionalText("longitude", "E  0d 0m 0.0s"));
    collection.m_latitudes.append(optionalText("latitude", "N  0d 0m 0.0s"));
    collection.m_altitudes.append(optionalText("altitude", "0.0 m"));
    collection.m_times.append(optionalText("time", "0.0"));

    const float depth = float(korm::toReal(attributes.value(QLatin1StringView("depth"))));
    const bool projectable = attributes.value(QLatin1StringView("projectable")) == QLatin1StringView("true");

    // The camera is the first child node, whatever it is called.
    XmlChildCursor children(xml);
    if (projectable && std::isfinite(depth)) {
        QXmlStreamAttributes cameraAttributes;
        QString cameraTag;
        // If the first node is not an element, or there is none, the camera is read from an empty
        // attribute set, and a report names that node or an empty tag.
        if (children.next()) {
            cameraTag = children.nodeName();
            if (children.isElement()) {
                // Taken before skipping, because the reader offers only the attributes of its
                // current token.
                cameraAttributes = xml.attributes();
                children.skipElement();
            }
        }
        korm::Shotf camera = readStrictCamera(cameraAttributes, cameraTag);
        camera.applySimilarity(shotFrame);
        collection.m_shots.append(camera);
        collection.m_depths.append(depth);
        // Links the camera back to its photograph: if the second of three shots is not
        // projectable, the list becomes 0, 2.
        collection.m_shotPositions.append(int(collection.m_images.size()) - 1);
    }
    // If the search for the camera already met the end of the shot, the cursor is done and this
    // reads nothing, so the next shot stays untouched.
    children.finish();
    return true;
}

// Far more lenient than readScene(): unknown elements and other nodes are skipped without a report
// and the result is always true. The rasters of all groups go into one collection, which is
// appended even when empty.
bool lumifoldIndexRead::readProject(QXmlStreamReader &xml)
{
    ImageCollection collection;
    collection.m_shotColor = {0.9f, 0.9f, 0.9f, 1.0f};
    QStringList meshes;
    XmlChildCursor groups(xml);
    while (groups.next()) {
        if (!groups.isElement())
            continue;
        if (xml.qualifiedName() == QLatin1StringView("RasterGroup")) {
            XmlChildCursor rasters(xml);
            while (rasters.next())
                if (rasters.isElement() && xml.qualifiedName() == QLatin1StringView("PlexaRaster"))
                    readRaster(xml, collection);
                else if (rasters.isElement())
                    rasters.skipElement();
        } else if (xml.qualifiedName() == QLatin1StringView("MeshGroup")) {
            // A mesh without a file name ends its group.
            bool groupEnded = false;
            XmlChildCursor items(xml);
            while (items.next()) {
                if (!items.isElement())
                    continue;
                if (!groupEnded && xml.qualifiedName() == QLatin1StringView("PlexaMesh")) {
                    const QXmlStreamAttributes attributes = xml.attributes();
                    groupEnded = !attributes.hasAttribute(QLatin1StringView("filename"));
                    if (!groupEnded)
                        meshes.append(text(attributes, QLatin1StringView("filename")));
                }
                // Runs for ended groups too, as the cursor needs every element consumed. With
                // meshes a, one without a file name, and c, only a is kept.
                items.skipElement();
            }
        } else {
            groups.skipElement();
        }
    }
    collections.append(collection);
    // Only the first mesh of the whole project becomes the model.
    if (!meshes.isEmpty())
        modelPath = resolvePath(meshes.first());
    // Changes the description alone; m_backgroundRead stays false, so the process-wide background
    // is not touched.
    backgroundKind = 1;
    return true;
}

// Consumes one raster and appends exactly one entry to each list it fills, even when the camera or
// the plane is absent, so all of them share one index. Missing camera attributes are not reported
// here. The geographic and time lists stay empty.
void lumifoldIndexRead::readRaster(QXmlStreamReader &xml, ImageCollection &collection)
{
    korm::Shotf camera;
    QString plane;
    XmlChildCursor parts(xml);
    while (parts.next()) {
        if (!parts.isElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.qualifiedName() == QLatin1StringView("KormCamera"))
            camera = korm::readCameraAttributes<float>(StreamAttributes{attributes}, false);
        else if (xml.qualifiedName() == QLatin1StringView("Plane"))
            plane = text(attributes, QLatin1StringView("fileName"));
        parts.skipElement();
    }
    // Every raster is a photograph of its own; the full image serves as its thumbnail.
    const int i = int(collection.m_images.size());
    const QString image = m_location.resolveRaster(plane);
    collection.m_images.append(image);
    collection.m_thumbnails.append(image);
    collection.m_shots.append(camera);
    collection.m_depths.append(1000.0f);
    collection.m_shotPositions.append(i);
    collection.m_idToPosition.append(i);
    collection.m_sems.append(i + 1);
}

// Queues at most one report, for the attribute name handed back through the pointer, and returns
// the camera in either case; a missing attribute does not stop the reading.
korm::Shotf lumifoldIndexRead::readStrictCamera(const QXmlStreamAttributes &attributes, const QString &tag)
{
    QString missing;
    const korm::Shotf camera = korm::readCameraAttributes<float>(StreamAttributes{attributes}, true, &missing);
    if (!missing.isEmpty())
        reportMissingAttribute(missing, tag);
    return camera;
}

// Tests presence only, so an empty value passes. The caller decides whether a false result fails
// the element or is merely reported.
bool lumifoldIndexRead::requireAttribute(const QXmlStreamAttributes &attributes, QLatin1StringView name,
                                         QStringView tag)
{
    if (attributes.hasAttribute(name))
        return true;
    reportMissingAttribute(name, tag);
    return false;
}

// Only queues the message; readIndex() emits the queue in this order once the document has proved
// well-formed.
void lumifoldIndexRead::report(const QString &title, const QString &message)
{
    m_reports.emplace_back(title, message);
}

void lumifoldIndexRead::reportUnknownTag(const QString &tag)
{
    report(wrongIndexFormat, tr("Unknown tag: \"%1\"!").arg(tag));
}

void lumifoldIndexRead::reportTagMismatch(const QString &expected, const QString &found)
{
    // Both texts go through a single arg() call, since chained calls would treat a "%2" inside the
    // first text as a place marker.
    report(wrongIndexFormat, tr("Expected \"%1\" tag, but found \"%2\"!").arg(expected, found));
}

void lumifoldIndexRead::reportMissingAttribute(const QString &attribute, QStringView tag)
{
    report(wrongIndexFormat, tr("Expected \"%1\" attribute in tag \"%2\"!").arg(attribute, tag));
}
