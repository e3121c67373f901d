// The host's "go to" position is any text, and the photographs' longitude and
// latitude texts come from any dataset: reading both and searching must take
// any bytes. Input: the position text, a newline, then one longitude and one
// latitude text per line for each photograph.
#include <scene/PhotoGeoSearch.h>

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Photographs carrying the given position texts, two lines each.
QVector<PhotoInfo> photos(const QStringList &lines)
{
    QVector<PhotoInfo> result;
    for (int i = 0; i + 1 < lines.size(); i += 2)
        result.append({QStringLiteral("0"), lines[i], lines[i + 1], QStringLiteral("0")});
    return result;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(u'\n');
    const LongLat target = parseLongLat(lines.first());
    const QVector<PhotoInfo> collection = photos(lines.mid(1));
    const int start = int(size % 3) - 1;
    const int nearest = nearestPhotoByLongLat(collection, target, start);
    if (nearest != start && (nearest < 0 || nearest >= collection.size()))
        abort();
    return 0;
}
