#include "SampleGeoFrame.h"

#include <cmath>

namespace {

// 6378137 m * pi / 648000, the viewer's metres per second of arc.
constexpr double metresPerArcSecond = 30.922080775909325;
constexpr double originLongitude = 8.95;
constexpr double originLatitude = 46.1;
constexpr double groundAltitude = 214.0;

// Whole degrees, minutes and seconds with three decimals, rounded once so that
// 59.9996 seconds never prints as 60.000.
QString dmsText(double metres, QChar positive, QChar negative)
{
    const double seconds = metres / metresPerArcSecond;
    const qint64 milli = std::llround(std::fabs(seconds) * 1000.0);
    const qint64 degrees = milli / 3600000, minutes = milli / 60000 % 60, whole = milli / 1000 % 60;
    return QStringLiteral("%1 %2d %3m %4.%5s")
        .arg(seconds < 0 ? negative : positive)
        .arg(degrees)
        .arg(minutes)
        .arg(whole)
        .arg(milli % 1000, 3, 10, QLatin1Char('0'));
}

}

korm::Matrix44d SampleGeoFrame::modelTransform()
{
    korm::Matrix44d m = korm::Matrix44d::zero();
    m(0, 0) = 1;  // east stays x
    m(1, 2) = 1;  // up becomes y
    m(2, 1) = -1; // north becomes -z
    m(3, 3) = 1;
    return m;
}

korm::Point3d SampleGeoFrame::metricOffset()
{
    return {originLongitude * 3600 * metresPerArcSecond, originLatitude * 3600 * metresPerArcSecond, groundAltitude};
}

korm::Point3d SampleGeoFrame::toMetric(const korm::Point3d &model) { return {model.x, -model.z, model.y}; }

korm::Point3d SampleGeoFrame::toDegrees(const korm::Point3d &model)
{
    const korm::Point3d metres = toMetric(model) + metricOffset();
    return {metres.x / metresPerArcSecond / 3600, metres.y / metresPerArcSecond / 3600, 0};
}

QString SampleGeoFrame::longitudeText(const korm::Point3d &model)
{
    return dmsText(toMetric(model).x + metricOffset().x, u'E', u'W');
}

QString SampleGeoFrame::latitudeText(const korm::Point3d &model)
{
    return dmsText(toMetric(model).y + metricOffset().y, u'N', u'S');
}

QString SampleGeoFrame::altitudeText(const korm::Point3d &model)
{
    return QString::number(toMetric(model).z + metricOffset().z, 'f', 3) + QStringLiteral(" m");
}
