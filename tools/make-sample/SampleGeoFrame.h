#pragma once
// Where the sample place lies on Earth. The metric frame has x east, y north
// and z up, in metres from the metric offset; the model frame has x east, y up
// and z south. Longitude and latitude follow the viewer's equirectangular
// reading: one second of arc is the same number of metres on both axes.
#include <korm/Matrix44.h>
#include <korm/Point3.h>

#include <QString>

class SampleGeoFrame {
public:
    // The metric point maps to the model point through this (the index's frame transform).
    static korm::Matrix44d modelTransform();
    // Longitude and latitude of the model origin in seconds of arc times metres
    // per second, and the altitude of the ground.
    static korm::Point3d metricOffset();
    // A model point in the metric frame, relative to the offset.
    static korm::Point3d toMetric(const korm::Point3d &model);

    // Longitude and latitude of a model point in decimal degrees, z 0: as the
    // index gives the map's corners.
    static korm::Point3d toDegrees(const korm::Point3d &model);

    // "E 8d 57m 12.345s", "N 46d 6m 1.234s", "214.650 m" of a model point.
    static QString longitudeText(const korm::Point3d &model);
    static QString latitudeText(const korm::Point3d &model);
    static QString altitudeText(const korm::Point3d &model);
};
