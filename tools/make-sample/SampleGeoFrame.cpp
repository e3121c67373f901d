/*
 * Converts points of the model frame to metric coordinates, decimal degrees and display texts.
 * Every conversion starts with toMetric; the geographic ones then add metricOffset. modelTransform
 * states the opposite direction as a matrix, so it and toMetric must change together.
 */
#include "SampleGeoFrame.h"

#include "DmsText.h"

#include <cmath>

namespace {

// 6378137 m * pi / 648000, the viewer's metres per second of arc.
constexpr double metresPerArcSecond = 30.922080775909325;
constexpr double originLongitude = 8.95;
constexpr double originLatitude = 46.1;
constexpr double groundAltitude = 214.0;

QString dmsOfMetres(double metres, QChar positive, QChar negative)
{
    return dmsText(metres / metresPerArcSecond, positive, negative);
}

}

korm::Matrix44d SampleGeoFrame::modelTransform()
{
    // Translation stays zero, so the offset has to be added apart. Metric (1, -3, 2) becomes model
    // (1, 2, 3), which toMetric turns back.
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
    // At the model origin this is 8.95 * 3600 = 32220 seconds of arc, or 8 degrees 57 minutes
    // east.
    return dmsOfMetres(toMetric(model).x + metricOffset().x, u'E', u'W');
}

QString SampleGeoFrame::latitudeText(const korm::Point3d &model)
{
    return dmsOfMetres(toMetric(model).y + metricOffset().y, u'N', u'S');
}

QString SampleGeoFrame::altitudeText(const korm::Point3d &model)
{
    return QString::number(toMetric(model).z + metricOffset().z, 'f', 3) + QStringLiteral(" m");
}
