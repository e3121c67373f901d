// The host's "go to" position is any text, and the photographs' longitude and
// latitude texts come from any dataset: reading both and searching must take
// any bytes. Input: the position text, a newline, then one longitude and one
// latitude text per line for each photograph.
#include <dataset/lumifoldIndexRead.h>
#include <scene/PhotoGeoSearch.h>

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

QByteArray attribute(const QString &text)
{
    return text.toHtmlEscaped().replace(u'"', QLatin1String("&quot;")).toUtf8();
}

// A collection whose photographs carry the given position texts.
ImageCollection photos(const QStringList &lines)
{
    QByteArray text = "<scene><collection thumbnailBar=\"bottom\" shotColor=\"1 1 1\">";
    for (int i = 0; i + 1 < lines.size(); i += 2) {
        const QByteArray id = QByteArray::number(i / 2);
        text += "<shot id=\"" + id + "\" sem=\"0\" colormap=\"./a\" thumbnail=\"./a\" projectable=\"false\" depth=\"1\""
                " altitude=\"0\" time=\"0\" longitude=\"" + attribute(lines[i]) + "\" latitude=\"" +
                attribute(lines[i + 1]) + "\"/>";
    }
    text += "</collection></scene>";
    char *bytes = new char[size_t(text.size())];
    std::memcpy(bytes, text.constData(), size_t(text.size()));
    lumifoldIndexRead reader;
    if (!reader.readIndex(bytes, int(text.size()), QStringLiteral("/fuzz/set.qdx")) || reader.collectionCount() != 1)
        return {};
    return reader.collection(0);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(u'\n');
    const LongLat target = parseLongLat(lines.first());
    const ImageCollection collection = photos(lines.mid(1));
    const int start = int(size % 3) - 1;
    const int nearest = nearestPhotoByLongLat(collection, target, start);
    if (nearest != start && (nearest < 0 || nearest >= collection.times().size()))
        abort();
    return 0;
}
