/*
 * Reads a longitude and latitude from text and scans all photographs linearly for the one at the
 * smallest distance in degrees.
 */
#include "PhotoGeoSearch.h"

#include <dataset/PhotoMetadata.h>
#include <korm/NumberText.h>

#include <cmath>

namespace {

double degrees(const QString &dms)
{
    const Dms angle = parseDms(dms);
    return dmsToDegrees(angle.degrees, angle.minutes, angle.seconds);
}

}

LongLat parseLongLat(const QString &text)
{
    const korm::Pieces parts = korm::blankSections(text);
    if (parts.size() != 2)
        return {};
    return {korm::toReal(parts[0]), korm::toReal(parts[1])};
}

int nearestPhotoByLongLat(const QVector<PhotoInfo> &photos, const LongLat &target, int start)
{
    // Returned unchanged for an empty list, and not checked against the list's size.
    int nearest = start;
    double best = 360.0;
    for (int i = 0; i < photos.size(); ++i) {
        const double dx = target.longitude - degrees(photos[i].longitude);
        const double dy = target.latitude - degrees(photos[i].latitude);
        // For a target at (10, 45) and a photograph at (13, 49), the differences 3 and 4 give 5.
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}
