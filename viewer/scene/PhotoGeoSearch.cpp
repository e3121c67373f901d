#include "PhotoGeoSearch.h"

#include <dataset/ImageCollection.h>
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

int nearestPhotoByLongLat(const ImageCollection &photos, const LongLat &target, int start)
{
    int nearest = start;
    double best = 360.0;
    // Every text list has one entry per photograph, or none at all (projects).
    for (int i = 0; i < photos.times().size(); ++i) {
        const double dx = target.longitude - degrees(photos.longitude(i));
        const double dy = target.latitude - degrees(photos.latitude(i));
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}
