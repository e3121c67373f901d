#pragma once
// Reading a photograph's texts: geographic angles in degrees, minutes and
// seconds, positions in the dataset's metric frame and capture times. Every
// text comes straight from the dataset, so nothing here fails: what does not
// parse reads as 0 (or an invalid date-time).
#include <korm/Matrix44.h>
#include <korm/Point3.h>

#include <QDateTime>
#include <QString>

class ImageCollection;

// Metres per second of arc on a sphere of the WGS84 equatorial radius:
// 6378137 * pi / 648000.
constexpr double metresPerArcSecond = 30.922080775909325;

struct Dms {
    double degrees = 0.0;
    double minutes = 0.0;
    double seconds = 0.0;
};

// "N 43d 42m 53.5s": the first three digit runs, a fourth one being the
// decimals of the seconds. A capital W or S negates all three values, so that
// any sum of them is the negated angle. Fewer than three runs read as zeros.
Dms parseDms(const QString &text);
double dmsToDegrees(double degrees, double minutes, double seconds);

// Equirectangular: longitude seconds scale by the same factor as latitude ones.
// The altitude loses its lower-case unit letters and reads as a real (else 0).
korm::Point3d metricPosition(const QString &longitude, const QString &latitude, const QString &altitude,
                             const korm::Point3d &offset);
// Photograph i of the collection; a photograph without texts sits at -offset.
korm::Point3d photoMetricPosition(const ImageCollection &collection, int i, const korm::Point3d &offset);
// Angles in decimal degrees.
korm::Point3d degreesToMetric(double longitude, double latitude, double altitude, const korm::Point3d &offset);
// A model-space point mapped by the inverse of the model transform.
korm::Point3d modelToMetric(const korm::Point3d &point, const korm::Matrix44d &transform);

// "yyyy:MM:dd hh:mm:ss" (the EXIF form) in local time; anything else is invalid.
QDateTime parsePhotoTime(const QString &text);
