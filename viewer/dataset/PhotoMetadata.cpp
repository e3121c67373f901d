/*
 * Turns the position and time texts of photographs into numbers. Angles, whether parsed from text
 * or given in degrees, are first brought to seconds of arc and then scaled to metres by one shared
 * function, which also subtracts the caller's offset. Text that does not parse as an angle or a
 * time gives a default value instead of an error.
 */
#include "PhotoMetadata.h"

#include "ImageCollection.h"

#include <korm/MatrixInverse.h>
#include <korm/NumberText.h>

#include <QRegularExpression>

namespace {

double arcSeconds(const Dms &dms)
{
    return dms.degrees * 3600.0 + dms.minutes * 60.0 + dms.seconds;
}

// Both angles in seconds of arc.
korm::Point3d metricFromArcSeconds(double longitude, double latitude, double altitude, const korm::Point3d &offset)
{
    // Longitude becomes x and latitude y, both with the same factor; the offset is in metres and
    // is subtracted last.
    return korm::Point3d(longitude * metresPerArcSecond, latitude * metresPerArcSecond, altitude) - offset;
}

double altitudeMetres(QString text)
{
    // Strips a unit such as the "m" of "123.5m"; capital letters stay.
    static const QRegularExpression unitLetters(QStringLiteral("[a-z]"));
    return korm::toReal(text.remove(unitLetters));
}

}

Dms parseDms(const QString &text)
{
    static const QRegularExpression digitRun(QStringLiteral("(\\d+)"));
    // The decimal point splits the seconds into two runs: 12°34'56.78" gives 12, 34, 56 and 78,
    // joined again below as 56.78.
    QStringList runs;
    for (auto it = digitRun.globalMatch(text); it.hasNext() && runs.size() < 4;)
        runs.append(it.next().captured(1));
    if (runs.size() < 3)
        return {};

    const QString seconds = runs.size() > 3 ? runs[2] + QLatin1Char('.') + runs[3] : runs[2];
    Dms dms{korm::toReal(runs[0]), korm::toReal(runs[1]), korm::toReal(seconds)};
    // All three parts change sign so that their sum does too: 10°30'0" W becomes -10, -30, 0,
    // which is -37800 seconds of arc.
    if (text.contains(QLatin1Char('W')) || text.contains(QLatin1Char('S')))
        dms = {-dms.degrees, -dms.minutes, -dms.seconds};
    return dms;
}

double dmsToDegrees(double degrees, double minutes, double seconds)
{
    // The parts must share one sign, as parseDms() returns them; -10 with +30 minutes would give
    // -9.5, not -10.5.
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

korm::Point3d metricPosition(const QString &longitude, const QString &latitude, const QString &altitude,
                             const korm::Point3d &offset)
{
    return metricFromArcSeconds(arcSeconds(parseDms(longitude)), arcSeconds(parseDms(latitude)),
                                altitudeMetres(altitude), offset);
}

korm::Point3d photoMetricPosition(const ImageCollection &collection, int i, const korm::Point3d &offset)
{
    return metricPosition(collection.longitude(i), collection.latitude(i), collection.altitude(i), offset);
}

korm::Point3d degreesToMetric(double longitude, double latitude, double altitude, const korm::Point3d &offset)
{
    return metricFromArcSeconds(longitude * 3600.0, latitude * 3600.0, altitude, offset);
}

korm::Point3d modelToMetric(const korm::Point3d &point, const korm::Matrix44d &transform)
{
    // The transform leads from metric to model coordinates, so its inverse is applied.
    return korm::inverseLU(transform).project(point);
}

QDateTime parsePhotoTime(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    // Pieces after the second are ignored; a doubled space makes the second one empty, which fails
    // as a time below.
    if (pieces.size() < 2)
        return {};
    const QDate date = QDate::fromString(pieces[0], QStringLiteral("yyyy:MM:dd"));
    const QTime time = QTime::fromString(pieces[1], QStringLiteral("hh:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::LocalTime);
}
