#pragma once
// Capture time and GPS position of a photograph from its EXIF block, read
// with libexiv2 (which also writes them, so the tests make their photographs
// with the same library). Reading never throws: a file without EXIF, or one
// the library cannot parse, simply has no time and no position.
#include <QString>

struct PhotoExif {
    QString time;             // DateTimeOriginal, "yyyy:MM:dd hh:mm:ss"; empty when absent or malformed
    bool hasPosition = false; // latitude and longitude both present
    double latitude = 0, longitude = 0; // decimal degrees, south and west negative
    bool hasAltitude = false;
    double altitude = 0;      // metres above sea level

    bool operator==(const PhotoExif &o) const;
};

// Once, before threads read EXIF: the library's own set-up and silence.
void initialiseExifReading();

PhotoExif readPhotoExif(const QString &path);

// The index's texts of a position.
QString longitudeText(double degrees);
QString latitudeText(double degrees);
QString altitudeText(double metres);
