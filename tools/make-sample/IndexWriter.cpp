/*
 * Turns a SampleIndex into an XML scene file. writeIndex drives the job: it opens the file, writes
 * the fixed elements one after another, passes the collections in turn to writeCollection and
 * commits at the end. The start camera and the shots share one routine for their attributes, so
 * they come out in the same form. The order of the calls matters, because an attribute goes to the
 * element opened last.
 */
#include "IndexWriter.h"

#include <korm/MatrixInverse.h>

#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamWriter>

namespace {

// Ten digits keep every float the viewer reads exact.
QString number(double value) { return QString::number(value, 'g', 10); }

QString numbers(std::initializer_list<double> values)
{
    QStringList pieces;
    for (double v : values)
        pieces << number(v);
    return pieces.join(u' ');
}

QString point(const korm::Point3d &p) { return numbers({p.x, p.y, p.z}); }

// Writes sixteen elements in the matrix's own index order, so a reader has to fill its matrix
// through the same indexing.
QString matrix(const korm::Matrix44d &m)
{
    QStringList pieces;
    for (int i = 0; i < 16; ++i)
        pieces << number(m[i]);
    return pieces.join(u' ');
}

// The attributes in the order the strict reader checks them.
void writeCameraAttributes(QXmlStreamWriter &xml, const korm::Shotd &c)
{
    // The position goes out negated with a fourth component of 1: a viewpoint of (2, 1.5, -4) is
    // written as "-2 -1.5 4 1".
    xml.writeAttribute(QStringLiteral("TranslationVector"),
                       numbers({-c.viewpoint.x, -c.viewpoint.y, -c.viewpoint.z, 1}));
    xml.writeAttribute(QStringLiteral("RotationMatrix"), matrix(c.rotation));
    xml.writeAttribute(QStringLiteral("FocalMm"), number(c.FocalMm));
    xml.writeAttribute(QStringLiteral("ViewportPx"), QStringLiteral("%1 %2").arg(c.ViewportPx.x).arg(c.ViewportPx.y));
    // The cast drops the fraction, so 512.7 becomes 512. Cameras made by SampleCameras have
    // whole-number centres and lose nothing here.
    xml.writeAttribute(QStringLiteral("CenterPx"),
                       QStringLiteral("%1 %2").arg(qint64(c.CenterPx.x)).arg(qint64(c.CenterPx.y)));
    xml.writeAttribute(QStringLiteral("PixelSizeMm"), numbers({c.PixelSizeMm.x, c.PixelSizeMm.y}));
    xml.writeAttribute(QStringLiteral("LensDistortion"), numbers({c.distortionK[0], c.distortionK[1]}));
}

void writeCollection(QXmlStreamWriter &xml, const IndexCollection &collection)
{
    xml.writeStartElement(QStringLiteral("collection"));
    xml.writeAttribute(QStringLiteral("name"), collection.name);
    xml.writeAttribute(QStringLiteral("thumbnailBar"), collection.topBar ? QStringLiteral("top") : QStringLiteral("bottom"));
    xml.writeAttribute(QStringLiteral("shotColor"),
                       numbers({collection.shotColor[0], collection.shotColor[1], collection.shotColor[2]}));
    // The choice of camera further down tests the same condition. The two must agree, or a reader
    // would map cameras that were not converted, or miss the mapping for those that were.
    if (collection.shotFrame)
        xml.writeAttribute(QStringLiteral("shotFrame"), matrix(*collection.shotFrame));
    for (size_t i = 0; i < collection.shots.size(); ++i) {
        const IndexShot &shot = collection.shots[i];
        xml.writeStartElement(QStringLiteral("shot"));
        // Numbering starts again at 0 in the next collection, so an id identifies a shot only
        // together with its collection.
        xml.writeAttribute(QStringLiteral("id"), QString::number(i));
        xml.writeAttribute(QStringLiteral("sem"), QString::number(i));
        xml.writeAttribute(QStringLiteral("colormap"), shot.colormap);
        xml.writeAttribute(QStringLiteral("thumbnail"), shot.thumbnail);
        xml.writeAttribute(QStringLiteral("projectable"), QStringLiteral("true"));
        xml.writeAttribute(QStringLiteral("depth"), number(shot.depth));
        xml.writeAttribute(QStringLiteral("longitude"), shot.longitude);
        xml.writeAttribute(QStringLiteral("latitude"), shot.latitude);
        xml.writeAttribute(QStringLiteral("altitude"), shot.altitude);
        xml.writeAttribute(QStringLiteral("time"), shot.time);
        xml.writeStartElement(QStringLiteral("KormCamera"));
        writeCameraAttributes(xml, collection.shotFrame ? cameraInFrame(shot.camera, *collection.shotFrame) : shot.camera);
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

}

// Applies the inverse of the frame to a copy of the camera. With a frame that takes x to 2x + 10,
// a viewpoint at x = 30 is stored at x = 10, and the frame takes it back to 30. The frame must be
// invertible, so its scale cannot be zero.
korm::Shotd cameraInFrame(const korm::Shotd &camera, const korm::Matrix44d &frame)
{
    korm::Shotd inFrame = camera;
    inFrame.applySimilarity(korm::inverseLU(frame));
    return inFrame;
}

bool writeIndex(const SampleIndex &index, const QString &path, QString &error)
{
    // QSaveFile collects the output in a temporary file and replaces the target at commit(), so a
    // failure on the way leaves an existing index as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot create %1: %2").arg(path, file.errorString());
        return false;
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("scene"));
    xml.writeAttribute(QStringLiteral("upDir"), QStringLiteral("0 1 0"));
    xml.writeAttribute(QStringLiteral("forwardDir"), QStringLiteral("0 0 -1"));

    // An empty element needs no writeEndElement, yet it still takes the attributes written
    // directly after it, until the next element begins.
    xml.writeEmptyElement(QStringLiteral("model"));
    xml.writeAttribute(QStringLiteral("filename"), index.model);

    xml.writeEmptyElement(QStringLiteral("frame"));
    xml.writeAttribute(QStringLiteral("transform"), matrix(index.transform));
    xml.writeAttribute(QStringLiteral("metric_offset"), point(index.metricOffset));
    xml.writeAttribute(QStringLiteral("map_name"), index.mapName);
    xml.writeAttribute(QStringLiteral("map_bottom_corner"), point(index.mapBottomCorner));
    xml.writeAttribute(QStringLiteral("map_top_corner"), point(index.mapTopCorner));

    xml.writeStartElement(QStringLiteral("camera"));
    xml.writeEmptyElement(QStringLiteral("StartCam"));
    writeCameraAttributes(xml, index.startCamera);
    xml.writeEmptyElement(QStringLiteral("physic"));
    xml.writeAttribute(QStringLiteral("speed"), QStringLiteral("1"));
    xml.writeEndElement();

    xml.writeEmptyElement(QStringLiteral("background"));
    xml.writeAttribute(QStringLiteral("rgb"), numbers({index.background[0], index.background[1], index.background[2]}));
    xml.writeEmptyElement(QStringLiteral("lighting"));
    xml.writeAttribute(QStringLiteral("enabled"), QStringLiteral("false"));

    for (const IndexCollection &collection : index.collections)
        writeCollection(xml, collection);
    xml.writeEndElement();
    xml.writeEndDocument();
    // After a failed write hasError is true and commit() is not reached, so a half-written index
    // does not replace the target.
    if (xml.hasError() || !file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
