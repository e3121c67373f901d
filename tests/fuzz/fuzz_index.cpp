// Dataset indexes and projects come from disk or any web server: the reader must
// take any bytes, and every collection it keeps must be safe to walk through its
// accessors, whatever the outcome of the read.
#include <dataset/lumifoldIndexRead.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

// The id map of a kept collection is a permutation of its positions.
void checkIds(const ImageCollection &c)
{
    const QList<int> &positions = c.idToPosition();
    check(positions.size() == c.imageCount());
    QList<bool> seen(positions.size(), false);
    for (int position : positions) {
        check(position >= 0 && position < c.imageCount() && !seen[position]);
        seen[position] = true;
    }
}

qsizetype walk(const ImageCollection &c)
{
    checkIds(c);
    check(c.sems().size() == c.imageCount());
    check(c.times().isEmpty() || c.times().size() == c.imageCount());
    check(c.shotCount() <= c.imageCount());

    qsizetype sum = c.name().size() + c.thumbnailBarPosition();
    sum += qsizetype(c.frameletsScale() + c.projectionReliability() + c.shotColor()[0] > 0);
    for (int i = 0; i < c.shotCount(); ++i) {
        check(std::isfinite(c.depth(i)));
        sum += c.shot(i).ViewportPx.x;
    }
    for (int id = 0; id < c.imageCount(); ++id) {
        sum += c.imagePath(id).size() + c.thumbnailPath(id).size() + c.sem(id);
        sum += c.latitude(id).size() + c.longitude(id).size() + c.altitude(id).size() + c.time(id).size();
    }
    return sum;
}

qsizetype walk(const lumifoldIndexRead &index)
{
    qsizetype sum = index.modelPath.size() + index.mapImagePath().size() + index.backgroundVertices.size();
    sum += qsizetype(index.modelTransform()[15] + index.metricOffset().x + index.mapTopCorner().y
                         + index.mapBottomCorner().z + index.startCamera.FocalMm + index.speed
                     > 0);
    for (int i = 0; i < index.collectionCount(); ++i)
        sum += walk(index.collection(i));
    return sum;
}

}

// Keeps the walk from being optimised away.
volatile qsizetype indexFuzzSink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks where the index claims to live, so relative paths
    // are resolved against a folder, a drive-letter folder and a URL.
    static const char *const locations[] = {"/tmp/fuzz/set.qdx", "C:/data/set.qdx", "http://host/set/index.qdx"};
    const char *location = locations[size ? data[0] % 3 : 0];

    char *bytes = new char[size];
    if (size)
        std::memcpy(bytes, data, size);
    lumifoldIndexRead reader;
    reader.readIndex(bytes, int(size), QString::fromLatin1(location));
    indexFuzzSink = walk(reader);
    return 0;
}
