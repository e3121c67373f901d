#pragma once
// Finding the photograph taken nearest to a geographic position given as
// "longitude latitude" in decimal degrees (the host's GO_TO_GEO_POSITION).
#include <photos/collection/PhotoInfo.h>

#include <QString>
#include <QVector>

struct LongLat {
    double longitude = 0;
    double latitude = 0;
};

// Exactly two parts separated by one blank, each a number in C syntax
// (malformed reads as 0); any other text gives (0, 0).
LongLat parseLongLat(const QString &text);

// The photograph with texts whose position is nearest to `target`, in degrees
// on the plane of longitude and latitude; `start` when none is nearer than 360
// degrees. Ties keep the lower index.
int nearestPhotoByLongLat(const QVector<PhotoInfo> &photos, const LongLat &target, int start);
