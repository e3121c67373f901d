/*
 * Builds index documents from the inside out: an attribute list becomes markup in element(), and
 * shot(), collection() and scene() wrap it until it is a byte array for a Reading. The expected
 * side runs in parallel, as the message builders end in report(), the same joiner that
 * Reading::reports() applies to recorded signals, so the two can be compared as plain strings.
 * cameraAttributes() and expectedCamera() state one camera twice, as text and as values, and have
 * to be changed together.
 */
#pragma once
// Shared by the index reader's tests: runs readIndex on a byte array the way a
// data source hands it over, records every report, and builds small documents.
#include "TestFiles.h"

#include <dataset/lumifoldIndexRead.h>
#include <korm/NumberText.h>
#include <korm/Point3.h>

#include <QByteArray>
#include <QSignalSpy>
#include <QStringList>

#include <utility>

// Readable failure messages for QCOMPARE (found by argument-dependent lookup).
namespace korm {

// QCOMPARE frees the returned text with delete[], which is why it is allocated by qstrdup.
inline char *toString(const Point3f &p)
{
    return qstrdup(QStringLiteral("(%1, %2, %3)").arg(p.x).arg(p.y).arg(p.z).toUtf8().constData());
}

inline char *toString(const Shotf &c)
{
    // Each arg() call fills the lowest-numbered marker still left, so the chain has to follow the
    // order of the numbers.
    QString text = QStringLiteral("viewpoint (%1, %2, %3) focal %4 viewport %5x%6 center %7,%8 pixel %9x%10 k %11 %12 rotation")
                       .arg(c.viewpoint.x).arg(c.viewpoint.y).arg(c.viewpoint.z).arg(c.FocalMm)
                       .arg(c.ViewportPx.x).arg(c.ViewportPx.y).arg(c.CenterPx.x).arg(c.CenterPx.y)
                       .arg(c.PixelSizeMm.x).arg(c.PixelSizeMm.y).arg(c.distortionK[0]).arg(c.distortionK[1]);
    for (int i = 0; i < 16; ++i)
        text += u' ' + QString::number(c.rotation[i]);
    return qstrdup(text.toUtf8().constData());
}

}

namespace IndexTest {

inline QString report(const QString &title, const QString &message)
{
    return title + QLatin1String(" | ") + message;
}

// One run of the reader: constructing it parses the bytes, after which ok, reports() and reader
// hold the outcome.
struct Reading {
    explicit Reading(const QByteArray &bytes, const QString &location = QStringLiteral("/tmp/x/set.qdx"))
    {
        // The spy is already connected here, because member initialisers run before the
        // constructor body; reports emitted during parsing are therefore recorded.
        ok = reader.readIndex(TestFiles::ownedCopy(bytes), int(bytes.size()), location);
    }

    // "title | message" of every report, in emission order.
    QStringList reports() const
    {
        QStringList lines;
        // A spy entry is the argument list of one emission: title first, message second.
        for (const QList<QVariant> &arguments : spy)
            lines << report(arguments.at(0).toString(), arguments.at(1).toString());
        return lines;
    }

    lumifoldIndexRead reader;
    // Has to stay declared after reader, whose address it takes, since members are initialised in
    // declaration order.
    QSignalSpy spy{&reader, &lumifoldIndexRead::error};
    bool ok = false;
};

// As a list, so that a failed QCOMPARE names the first index that differs.
inline QList<float> values(const std::array<float, 4> &a)
{
    return {a[0], a[1], a[2], a[3]};
}

inline QList<double> values(const korm::Point3d &p)
{
    return {p.x, p.y, p.z};
}

inline QString formatReport(const QString &message)
{
    return report(QStringLiteral("Wrong index file format"), message);
}

// For example, "id" and "shot" give: Wrong index file format | Expected "id" attribute in tag
// "shot"!
inline QString missingAttribute(const QString &attribute, const QString &tag)
{
    return formatReport(QStringLiteral("Expected \"%1\" attribute in tag \"%2\"!").arg(attribute, tag));
}

inline QString unknownTag(const QString &tag)
{
    return formatReport(QStringLiteral("Unknown tag: \"%1\"!").arg(tag));
}

inline QString tagMismatch(const QString &expected, const QString &found)
{
    return formatReport(QStringLiteral("Expected \"%1\" tag, but found \"%2\"!").arg(expected, found));
}

using Attributes = QList<std::pair<QString, QString>>;

// Attributes keep their list order. Values are escaped, but tag, names and children go in as they
// are, so children must already be markup.
inline QString element(const QString &tag, const Attributes &attributes, const QString &children = QString())
{
    QString text = u'<' + tag;
    // The two-argument arg() replaces both markers in one pass, so a value that itself contains %1
    // is kept literally.
    for (const auto &[name, value] : attributes)
        text += QStringLiteral(" %1=\"%2\"").arg(name, value.toHtmlEscaped());
    if (children.isEmpty())
        return text + QLatin1String("/>");
    return text + u'>' + children + QLatin1String("</") + tag + u'>';
}

// Sets name to value, appending it if absent.
inline Attributes with(Attributes attributes, const QString &name, const QString &value)
{
    for (auto &attribute : attributes) {
        // The list is a copy, so the caller's stays unchanged. A replaced attribute keeps its
        // position, and the search ends at the first match.
        if (attribute.first == name) {
            attribute.second = value;
            return attributes;
        }
    }
    attributes.append({name, value});
    return attributes;
}

// Removes every entry of that name; if there is none, the copy comes back unchanged.
inline Attributes without(Attributes attributes, const QString &name)
{
    attributes.removeIf([&](const auto &attribute) { return attribute.first == name; });
    return attributes;
}

// A complete camera standing at viewpoint, looking down -z.
inline Attributes cameraAttributes(const korm::Point3f &viewpoint)
{
    // With an identity rotation the translation is the negated viewpoint: a camera at (1, 2, 3) is
    // written as -1, -2, -3, followed by 1.
    const QString translation = QStringLiteral("%1 %2 %3 1")
                                    .arg(korm::formatReal(-viewpoint.x), korm::formatReal(-viewpoint.y),
                                         korm::formatReal(-viewpoint.z));
    return {{QStringLiteral("TranslationVector"), translation},
            {QStringLiteral("RotationMatrix"), QStringLiteral("1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1")},
            {QStringLiteral("FocalMm"), QStringLiteral("1000")},
            {QStringLiteral("ViewportPx"), QStringLiteral("640 480")},
            {QStringLiteral("CenterPx"), QStringLiteral("320 240")},
            {QStringLiteral("PixelSizeMm"), QStringLiteral("1 1")},
            {QStringLiteral("LensDistortion"), QStringLiteral("0.1 0.2")}};
}

inline QString cameraElement(const korm::Point3f &viewpoint)
{
    return element(QStringLiteral("KormCamera"), cameraAttributes(viewpoint));
}

// The camera cameraElement(viewpoint) describes.
inline korm::Shotf expectedCamera(const korm::Point3f &viewpoint)
{
    // The rotation is not assigned, so it keeps the value of a default-constructed Shotf.
    korm::Shotf camera;
    camera.viewpoint = viewpoint;
    camera.FocalMm = 1000;
    camera.ViewportPx = {640, 480};
    camera.CenterPx = {320, 240};
    camera.PixelSizeMm = {1, 1};
    // The text lists two distortion terms; the other two are expected to be 0.
    camera.distortionK = {float(0.1), float(0.2), 0, 0};
    return camera;
}

// Each shot i of a test collection stands at its own place.
inline korm::Point3f shotViewpoint(int i)
{
    return {float(i + 1), 2.0f, 3.0f};
}

// The id shows up in several values, so mixed-up shots are noticed: id 3 gives sem 103,
// ./img/3.jpg and second 03. Keep ids to one digit, because the time puts a fixed 0 before them.
inline Attributes shotAttributes(int id)
{
    const QString n = QString::number(id);
    return {{QStringLiteral("id"), n},
            {QStringLiteral("sem"), QString::number(100 + id)},
            {QStringLiteral("colormap"), QStringLiteral("./img/%1.jpg").arg(n)},
            {QStringLiteral("thumbnail"), QStringLiteral("./thumbs/%1.jpg").arg(n)},
            {QStringLiteral("projectable"), QStringLiteral("true")},
            {QStringLiteral("depth"), QStringLiteral("5")},
            {QStringLiteral("longitude"), QStringLiteral("E 10d 1m 2.0s")},
            {QStringLiteral("latitude"), QStringLiteral("N 60d 3m 4.0s")},
            {QStringLiteral("altitude"), QStringLiteral("12.0 m")},
            {QStringLiteral("time"), QStringLiteral("2010:05:06 12:00:0%1").arg(n)}};
}

// Here id selects just the camera position; the id written to the document is the one in
// attributes.
inline QString shot(int id, const Attributes &attributes)
{
    return element(QStringLiteral("shot"), attributes, cameraElement(shotViewpoint(id)));
}

inline QString shot(int id)
{
    return shot(id, shotAttributes(id));
}

// The extra attributes are appended, not merged, so they must not name thumbnailBar or shotColor
// again.
inline QString collection(const QString &shots, const Attributes &extra = {})
{
    const Attributes attributes{{QStringLiteral("thumbnailBar"), QStringLiteral("bottom")},
                                {QStringLiteral("shotColor"), QStringLiteral("1 1 1")}};
    return element(QStringLiteral("collection"), attributes + extra, shots);
}

// Unlike element(), this writes a start and an end tag even for an empty body.
inline QByteArray scene(const QString &body)
{
    return (QLatin1String("<scene>") + body + QLatin1String("</scene>")).toUtf8();
}

}
