// Index reader against the bare DOM parse of the same text, and the heap the
// description keeps per shot beyond its strings.
//
// An index of 20,000 shots in 4 collections is generated in memory. Each
// repetition times (a) QDomDocument::setContent on the already decoded text and
// (b) lumifoldIndexRead::readIndex on the same bytes; the best of each is kept,
// so a noisy machine does not decide the ratio b/a (target <= 1.5).
#include <dataset/lumifoldIndexRead.h>

#include <QDomDocument>
#include <QElapsedTimer>
#include <QString>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_set>

namespace {

constexpr int collectionCount = 4;
constexpr int shotsPerCollection = 5000;
constexpr int shotCount = collectionCount * shotsPerCollection;
constexpr int repetitions = 5;

// One shot with its camera as XML text. Each value is computed from the id, so every run parses
// identical text. Ids start at 0 again in each collection, and only the collection number in the
// file name keeps the paths apart: collection 1, id 7 gives c1/IMG_00007.
QString shotElement(int collection, int id)
{
    const double angle = 0.001 * id;
    const double c = std::cos(angle), s = std::sin(angle);
    const QString name = QStringLiteral("c%1/IMG_%2").arg(collection).arg(id, 5, 10, QLatin1Char('0'));
    // A marker that occurs twice is filled by a single arg() call: %3 puts the name in both paths,
    // and %4 in the matrix below puts the cosine in both diagonal places. The order of the arg()
    // calls must therefore follow the marker numbers. Six significant digits shorten the numbers:
    // for id 4999 the first translation value, -512.2456, is written as -512.246.
    return QStringLiteral("  <shot id=\"%1\" sem=\"%2\" colormap=\"./img/%3.jpg\" thumbnail=\"./thumbs/%3.jpg\" "
                          "projectable=\"true\" depth=\"%4\" longitude=\"E 10d 23m %5s\" latitude=\"N 62d 28m %6s\" "
                          "altitude=\"%7 m\" time=\"2010:05:%8 12:%9:00\">\n")
               .arg(id)
               .arg(1000 + id)
               .arg(name)
               .arg(12.345 + id % 17, 0, 'g', 6)
               .arg(id % 60 + 0.25, 0, 'f', 2)
               .arg(id % 60 + 0.5, 0, 'f', 2)
               .arg(15.2 + id % 7, 0, 'f', 1)
               .arg(1 + id % 28, 2, 10, QLatin1Char('0'))
               .arg(id % 60, 2, 10, QLatin1Char('0'))
         + QStringLiteral("   <KormCamera TranslationVector=\"%1 %2 %3 1\" RotationMatrix=\"%4 %5 0 0 %6 %4 0 0 0 0 1 0 0 0 0 1 \" "
                          "FocalMm=\"%7\" ViewportPx=\"4000 3000\" CenterPx=\"2000 1500\" PixelSizeMm=\"1 1\" "
                          "LensDistortion=\"0.0123457 -0.00234568\"/>\n  </shot>\n")
               .arg(-12.3456 - id * 0.1, 0, 'g', 6)
               .arg(45.6789 + id * 0.01, 0, 'g', 6)
               .arg(-1.23457, 0, 'g', 6)
               .arg(c, 0, 'g', 6)
               .arg(-s, 0, 'g', 6)
               .arg(s, 0, 'g', 6)
               .arg(3210.98 + id % 5, 0, 'g', 6);
}

QString generateIndex()
{
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scene upDir=\"0 1 0\" forwardDir=\"0 0 -1\">\n"
        " <model filename=\"./model/site.tessary\"/>\n"
        " <frame transform=\"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\" metric_offset=\"500000.1 4000000.2 12.5\" "
        "map_name=\"./map.jpg\" map_bottom_corner=\"-100 -100 0\" map_top_corner=\"100 100 0\"/>\n"
        " <camera><StartCam TranslationVector=\"0 0 -10 1\" RotationMatrix=\"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\" "
        "FocalMm=\"35\" ViewportPx=\"1024 768\" CenterPx=\"512 384\" PixelSizeMm=\"0.01 0.01\" LensDistortion=\"0 0\"/>"
        "<physic speed=\"1\"/></camera>\n"
        " <background rgb=\"0.2 0.3 0.4\"><orthoPlane/></background>\n <lighting enabled=\"false\"/>\n");
    for (int c = 0; c < collectionCount; ++c) {
        // Even collections get the bottom bar and odd ones the top, so both values occur in the
        // text.
        text += QStringLiteral(" <collection name=\"Collection %1\" thumbnailBar=\"%2\" shotColor=\"1 0.5 0\">\n")
                    .arg(c)
                    .arg(c % 2 ? QStringLiteral("top") : QStringLiteral("bottom"));
        for (int id = 0; id < shotsPerCollection; ++id)
            text += shotElement(c, id);
        text += QStringLiteral(" </collection>\n");
    }
    return text + QStringLiteral("</scene>\n");
}

// A fresh new[] copy for one readIndex call, without a terminating zero, so the size has to travel
// with it. The callers do not touch the pointer again once readIndex has it.
char *newBuffer(const QByteArray &bytes)
{
    char *buffer = new char[size_t(bytes.size())];
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    return buffer;
}

// Heap chunk bytes of every distinct string allocation the description holds.
class StringHeap {
public:
    void add(const QString &s)
    {
        // The address of the allocation's header identifies the block, and data_ptr() reaches it
        // without detaching the string. It is null for strings that own no heap block, such as
        // literals. Strings sharing one block count once, while equal texts in separate blocks
        // count separately.
        const void *block = const_cast<QString &>(s).data_ptr().d_ptr();
        // glibc keeps a size field in front of each block that malloc_usable_size leaves out.
        // Adding it gives the whole chunk, the unit in which heapInUse counts, so that the two
        // figures can be subtracted.
        if (block && m_seen.insert(block).second)
            m_bytes += malloc_usable_size(const_cast<void *>(block)) + sizeof(size_t);
    }
    void add(const QStringList &list)
    {
        // Only the strings are added. The list's own array stays in the remainder reported as
        // beyond strings.
        for (const QString &s : list)
            add(s);
    }
    size_t bytes() const { return m_bytes; }

private:
    std::unordered_set<const void *> m_seen;
    size_t m_bytes = 0;
};

size_t heapInUse()
{
    // Counts whole chunks in use, headers included. Blocks that malloc obtained through mmap are
    // not part of this field.
    return mallinfo2().uordblks;
}

}

int main()
{
    const QString text = generateIndex();
    const QByteArray bytes = text.toUtf8();
    const QString location = QStringLiteral("/data/bench/index.qdx");
    std::printf("index: %d shots in %d collections, %.1f MB\n", shotCount, collectionCount, bytes.size() / 1048576.0);

    // Starting from the largest value lets the first repetition always replace it.
    qint64 bestDom = std::numeric_limits<qint64>::max();
    qint64 bestReader = std::numeric_limits<qint64>::max();
    for (int rep = 0; rep < repetitions; ++rep) {
        {
            QDomDocument document;
            QElapsedTimer timer;
            timer.start();
            const bool parsed = bool(document.setContent(text, false));
            // The clock is read before the document goes out of scope, so freeing the tree is not
            // timed.
            bestDom = std::min(bestDom, timer.nsecsElapsed());
            if (!parsed) {
                std::printf("generated index does not parse\n");
                return 1;
            }
        }
        {
            // The copy and the reader's construction come before the timer starts, which leaves
            // only readIndex in the measured time.
            char *buffer = newBuffer(bytes);
            lumifoldIndexRead reader;
            QElapsedTimer timer;
            timer.start();
            const bool read = reader.readIndex(buffer, int(bytes.size()), location);
            bestReader = std::min(bestReader, timer.nsecsElapsed());
            // The collection count is checked as well, so a read that stopped early cannot pass as
            // a fast one.
            if (!read || reader.collectionCount() != collectionCount) {
                std::printf("reader failed on the generated index\n");
                return 1;
            }
        }
    }
    std::printf("(a) QDomDocument::setContent, best of %d: %.1f ms\n", repetitions, bestDom / 1e6);
    std::printf("(b) lumifoldIndexRead::readIndex, best of %d: %.1f ms\n", repetitions, bestReader / 1e6);
    std::printf("ratio b/a: %.2f (target <= 1.5)\n", double(bestReader) / double(bestDom));

    // Taken after the repetitions have released their documents and readers. The text and bytes
    // above are already allocated here and cancel out in the difference.
    const size_t before = heapInUse();
    // Made on the heap so that the reader object itself is part of the measured difference.
    auto reader = std::make_unique<lumifoldIndexRead>();
    if (!reader->readIndex(newBuffer(bytes), int(bytes.size()), location))
        return 1;
    // Must be read before StringHeap is filled, because its set of addresses allocates from the
    // same heap.
    const size_t held = heapInUse() - before;

    StringHeap strings;
    strings.add(reader->modelPath);
    strings.add(reader->mapName);
    for (const ImageCollection &c : reader->collections) {
        strings.add(c.name());
        strings.add(c.times());
        for (int i = 0; i < c.imageCount(); ++i) {
            strings.add(c.imagePath(i));
            strings.add(c.thumbnailPath(i));
            strings.add(c.latitude(i));
            strings.add(c.longitude(i));
            strings.add(c.altitude(i));
        }
    }
    // The subtraction is done in size_t, so held has to be at least the string bytes. With
    // 30,000,000 bytes held and 20,000,000 in strings, 10,000,000 / 20,000 gives 500 bytes per
    // shot.
    const double perShot = double(held - strings.bytes()) / shotCount;
    std::printf("heap held by the description: %.1f MB, of it strings %.1f MB\n", held / 1048576.0,
                strings.bytes() / 1048576.0);
    std::printf("description bytes per shot beyond strings: %.0f (target <= 1024)\n", perShot);
    std::printf("string bytes per shot: %.0f\n", double(strings.bytes()) / shotCount);
    return 0;
}
