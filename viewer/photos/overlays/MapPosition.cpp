/*
 * Walks the shots once and turns each viewpoint, and a point along its z axis, into metric
 * coordinates. Outside camera mode, a GPS position then replaces the viewpoint where there is one.
 */
#include "MapPosition.h"

#include <dataset/ImageCollection.h>
#include <dataset/PhotoMetadata.h>

#include <cmath>

namespace {

// The value of a time text the index did not give.
const QString absentTime = QStringLiteral("0.0");

korm::Point3d toDouble(const korm::Point3f &p)
{
    return {p.x, p.y, p.z};
}

}

std::vector<MapPosition> mapPositions(const ImageCollection &collection, const korm::Matrix44d &modelTransform,
                                      const korm::Point3d &metricOffset, bool cameraMode)
{
    std::vector<MapPosition> positions;
    positions.reserve(std::size_t(collection.shotCount()));
    for (int i = 0; i < collection.shotCount(); ++i) {
        const double depth = collection.depth(i);
        // Skipped shots leave gaps, so an entry's place in the result may differ from its photo
        // index.
        if (!std::isfinite(depth) || depth == 0)
            continue;
        const korm::Shotf &shot = collection.shot(i);
        const korm::Point3d viewpoint = toDouble(shot.viewpoint);
        const korm::Point3d zAxis = toDouble(shot.axis(2));
        MapPosition entry;
        entry.photo = i;
        entry.position = modelToMetric(viewpoint, modelTransform);
        entry.directionPoint = modelToMetric(viewpoint + zAxis * depth, modelTransform);
        // Time and GPS are looked up by this position, depth and shot by i; the two must not be
        // mixed.
        const int at = collection.shotPosition(i);
        if (!cameraMode && collection.time(at) != absentTime) {
            const korm::Point3d gps = photoMetricPosition(collection, at, metricOffset);
            // A GPS result at exactly the origin counts as none, and the viewpoint stays.
            if (gps != korm::Point3d())
                entry.position = gps;
        }
        positions.push_back(entry);
    }
    return positions;
}
