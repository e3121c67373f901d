/*
 * Reads the capture time and GPS position of a photograph through Exiv2 and turns positions back
 * into index texts. readPhotoExif opens the image, loads its metadata and hands the EXIF block to
 * readFrom, which fills each part it can verify and leaves the rest at its defaults. An exception
 * from the library discards everything gathered so far. initialiseExifReading sets library-wide
 * state, so it has to run before the first concurrent read.
 */
#include "PhotoExif.h"

#include <DmsText.h>

#include <QFile>
#include <QRegularExpression>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <memory>

namespace {

const Exiv2::Exifdatum *find(const Exiv2::ExifData &exif, const char *key)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found == exif.end() ? nullptr : &*found;
}

// A rational value as a real; false for a zero denominator.
bool rational(const Exiv2::Exifdatum &datum, long i, double &value)
{
    const Exiv2::Rational r = datum.toRational(i);
    if (r.second == 0)
        return false;
    value = double(r.first) / double(r.second);
    return std::isfinite(value);
}

// Degrees, minutes and seconds, signed by the reference letter.
bool angle(const Exiv2::ExifData &exif, const char *key, const char *refKey, char negative, double limit,
           double &degrees)
{
    // Latitude and longitude are each stored as three rationals. For example 51, 30 and 36 give 51
    // + 30/60 + 36/3600 = 51.51, which becomes -51.51 when the reference equals the negative
    // letter. A missing reference counts as positive.
    const Exiv2::Exifdatum *value = find(exif, key);
    if (!value || value->count() != 3)
        return false;
    double parts[3];
    for (long i = 0; i < 3; ++i)
        if (!rational(*value, i, parts[i]))
            return false;
    degrees = parts[0] + parts[1] / 60 + parts[2] / 3600;
    if (const Exiv2::Exifdatum *ref = find(exif, refKey); ref && ref->toString() == std::string(1, negative))
        degrees = -degrees;
    // The limit is tested after the sign is applied, so degrees has already been written when this
    // returns false.
    return std::fabs(degrees) <= limit;
}

void readFrom(const Exiv2::ExifData &exif, PhotoExif &result)
{
    // Static, so the pattern is built once; the text is checked for shape only, and a month of 13
    // would pass.
    static const QRegularExpression timeForm(QStringLiteral("^\\d{4}:\\d\\d:\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    if (const Exiv2::Exifdatum *time = find(exif, "Exif.Photo.DateTimeOriginal")) {
        const QString text = QString::fromStdString(time->toString()).trimmed();
        if (timeForm.match(text).hasMatch())
            result.time = text;
    }
    result.hasPosition = angle(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'S', 90, result.latitude)
        && angle(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'W', 180, result.longitude);
    // A good latitude with a bad longitude has already been stored by the first call, so both are
    // cleared to keep half a position from leaking out.
    if (!result.hasPosition)
        result.latitude = result.longitude = 0;
    if (const Exiv2::Exifdatum *altitude = find(exif, "Exif.GPSInfo.GPSAltitude");
        altitude && altitude->count() == 1 && rational(*altitude, 0, result.altitude)) {
        result.hasAltitude = true;
        // In EXIF a reference of 1 means below sea level, while the stored value itself is
        // unsigned.
        if (const Exiv2::Exifdatum *ref = find(exif, "Exif.GPSInfo.GPSAltitudeRef"); ref && ref->toLong() == 1)
            result.altitude = -result.altitude;
    }
}

}

bool PhotoExif::operator==(const PhotoExif &o) const
{
    return time == o.time && hasPosition == o.hasPosition && latitude == o.latitude && longitude == o.longitude
        && hasAltitude == o.hasAltitude && altitude == o.altitude;
}

void initialiseExifReading()
{
    Exiv2::XmpParser::initialize();
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
}

PhotoExif readPhotoExif(const QString &path)
{
    PhotoExif result;
    try {
        // Taken over at once: the library still hands out a deprecated owner.
        const std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString()).release());
        if (!image)
            return result;
        image->readMetadata();
        readFrom(image->exifData(), result);
    } catch (const std::exception &) {
        // A fresh object rather than result, which may be partly filled.
        return PhotoExif();
    }
    return result;
}

// dmsText is handed arc seconds, hence the factor of 3600.
QString longitudeText(double degrees) { return dmsText(degrees * 3600, u'E', u'W'); }

QString latitudeText(double degrees) { return dmsText(degrees * 3600, u'N', u'S'); }

QString altitudeText(double metres) { return QString::number(metres, 'f', 3) + QStringLiteral(" m"); }
