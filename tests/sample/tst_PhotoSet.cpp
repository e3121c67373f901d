// The sample tool's datasets of many cheap photographs, as the viewer reads
// them, and the DXT1 encoder that makes their thumbnails: a file the
// viewer's DDS reader takes, with blocks that decode to the picture.
#include "TestFiles.h"
#include "TestRegistry.h"

#include <Dxt1Encoder.h>
#include <PhotoSetGenerator.h>
#include <SampleGenerator.h>

#include <dataset/lumifoldIndexRead.h>
#include <photos/images/DdsChain.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <array>
#include <cstdlib>

namespace {

// Used for the shared dataset and again in sameSeedSameIndex(), which depends on both runs having
// the same seed and count.
constexpr quint64 testSeed = 5;
// A multiple of 4, so the split into three quarters and one quarter is exact: 30 and 10. It must
// also stay above 7, the highest fixed photograph number looked up in the generator's list.
constexpr int photoCount = 40;

// Widens each channel by repeating its top bits at the bottom, so the ends of the range are met
// exactly: 31 gives 248 | 7 = 255, 0 stays 0, and 16 gives 128 | 4 = 132.
QRgb colour565(quint16 c)
{
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return qRgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

// The 16 pixels of a four-colour DXT1 block, row by row.
std::array<QRgb, 16> decodedBlock(const char *block)
{
    // A block is 8 bytes, little-endian: two 16 bit colours, then 32 bits of indexes. The format
    // uses the four-colour palette when c0 > c1; otherwise indexes 2 and 3 mean something else,
    // which this decoder does not handle.
    const quint16 c0 = qFromLittleEndian<quint16>(block), c1 = qFromLittleEndian<quint16>(block + 2);
    const quint32 indexes = qFromLittleEndian<quint32>(block + 4);
    const QRgb a = colour565(c0), b = colour565(c1);
    const auto mix = [](QRgb x, QRgb y, int wx, int wy) {
        return qRgb((qRed(x) * wx + qRed(y) * wy) / (wx + wy), (qGreen(x) * wx + qGreen(y) * wy) / (wx + wy),
                    (qBlue(x) * wx + qBlue(y) * wy) / (wx + wy));
    };
    // Entries 2 and 3 lie a third and two thirds of the way from a to b. Between 255 and 0 they
    // are 170 and 85.
    const QRgb palette[4] = {a, b, mix(a, b, 2, 1), mix(a, b, 1, 2)};
    std::array<QRgb, 16> pixels;
    // Two bits a pixel, the lowest pair for the top left one. Pixel 5, second in the second row,
    // is in bits 10 and 11.
    for (int p = 0; p < 16; ++p)
        pixels[std::size_t(p)] = palette[(indexes >> (2 * p)) & 3];
    return pixels;
}

// Each channel has to be within the tolerance on its own; alpha is not compared.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

// initTestCase() generates one dataset, and the tests read its files back: the index through the
// viewer's reader, the pictures through QImage and the thumbnails through DdsChain. The generator
// is kept after its run because its camera list names the files to look at. Two tests also need
// input of their own, a small hand-made picture for the encoder and a second run with the same
// seed.
class tst_PhotoSet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void indexHoldsEveryPhotographInTwoCollections();
    void picturesCarryTheirNumbers();
    void thumbnailsAreCompleteDdsChains();
    void blocksDecodeToThePicture();
    void sameSeedSameIndex();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PhotoSetGenerator> m_generator;
};

void tst_PhotoSet::initTestCase()
{
    m_generator = std::make_unique<PhotoSetGenerator>(testSeed, photoCount);
    QString error;
    QVERIFY2(m_generator->run(m_dir.path(), error), qPrintable(error));
}

void tst_PhotoSet::indexHoldsEveryPhotographInTwoCollections()
{
    const QString path = m_dir.filePath(QStringLiteral("sample.qdx"));
    const QByteArray bytes = fileBytes(path);
    lumifoldIndexRead reader;
    QVERIFY(reader.readIndex(TestFiles::ownedCopy(bytes), int(bytes.size()), path));
    QCOMPARE(int(reader.collections.size()), 2);
    // 40 * 3 / 4 = 30 photographs here and the remaining 10 in the second collection.
    QCOMPARE(reader.collections[0].shotCount(), photoCount * 3 / 4);
    QCOMPARE(reader.collections[1].shotCount(), photoCount / 4);
    for (const ImageCollection &collection : reader.collections) {
        for (int i = 0; i < collection.shotCount(); ++i) {
            QVERIFY(QFile::exists(collection.thumbnailAt(i)));
            QVERIFY(collection.thumbnailAt(i).endsWith(QLatin1String(".dds")));
            // The number starts again from 0 in each collection.
            QCOMPARE(collection.sem(i), i);
            // Dates keep the order of the photographs.
            if (i > 0)
                QVERIFY(collection.time(i - 1) <= collection.time(i));
        }
    }
}

void tst_PhotoSet::picturesCarryTheirNumbers()
{
    const QImage first = PhotoSetGenerator::picture(7), second = PhotoSetGenerator::picture(8);
    QCOMPARE(first.size(), QSize(PhotoSetGenerator::pictureWidth, PhotoSetGenerator::pictureHeight));
    // Black digits in the middle, on a colour of the photograph's own.
    const QPoint corner(first.width() - 4, first.height() - 4);
    // Neighbouring numbers must differ by more than 40 in at least one channel of their
    // background.
    QVERIFY(!near(first.pixel(corner), second.pixel(corner), 40));
    // Counts exactly black pixels along the middle row, which the digits have to cross.
    int black = 0;
    for (int x = 0; x < first.width(); ++x)
        black += first.pixel(x, first.height() / 2) == qRgb(0, 0, 0);
    QVERIFY(black > 0);
    // The same two digits in the other order must still give another picture.
    QVERIFY(PhotoSetGenerator::picture(18) != PhotoSetGenerator::picture(81));
    // Written as the photograph's JPEG.
    const SamplePhoto &photo = m_generator->cameras().photos()[7];
    const QImage written(m_dir.filePath(SampleGenerator::photoPath(photo)));
    // A missing or unreadable file loads as a null image of size 0 x 0 and fails here, before its
    // pixels are asked for.
    QCOMPARE(written.size(), first.size());
    QVERIFY(near(written.pixel(corner), first.pixel(corner), 16));
}

void tst_PhotoSet::thumbnailsAreCompleteDdsChains()
{
    // The last photograph, so the run must have written thumbnails to the end of the list.
    const SamplePhoto &photo = m_generator->cameras().photos().back();
    const QByteArray dds = fileBytes(m_dir.filePath(SampleGenerator::thumbnailPath(photo, QStringLiteral(".dds"))));
    QVERIFY(dds.startsWith("DDS "));
    // Byte 84 holds the four-character format code: the 4 byte magic, then offset 80 in the
    // header.
    QCOMPARE(dds.mid(84, 4), QByteArray("DXT1"));
    const DdsChain chain = DdsChain::fromHeader(dds.constData(), dds.size());
    QCOMPARE(chain.width, PhotoSetGenerator::thumbnailWidth);
    QCOMPARE(chain.height, PhotoSetGenerator::thumbnailHeight);
    QCOMPARE(chain.levels, 7); // 64 x 48 down to 1 x 1
    const int last = chain.levels - 1;
    // The smallest level must end where the file ends, with no byte missing and none left over.
    QCOMPARE(chain.levelOffset(last) + chain.levelBytes(last), qint64(dds.size()));
}

void tst_PhotoSet::blocksDecodeToThePicture()
{
    // Flat quarters, and a block split between two colours.
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 90));
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x)
            picture.setPixel(x, y, x < 6 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    const QByteArray dds = encodeDxt1Chain(picture);
    const DdsChain chain = DdsChain::fromHeader(dds.constData(), dds.size());
    // 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
    QCOMPARE(chain.levels, 4);
    const char *level0 = dds.constData() + chain.levelOffset(0);
    for (int block = 0; block < 2; ++block) {
        const std::array<QRgb, 16> pixels = decodedBlock(level0 + 8 * block);
        for (int p = 0; p < 16; ++p) {
            // Pixel p of a block is at column p % 4, row p / 4. Pixel 6 of block 1 is (4 + 2, 1),
            // in the white half.
            const QRgb wanted = picture.pixel(4 * block + p % 4, p / 4);
            // Five bits a channel leave steps of about 8: red 200 is closest to step 24, which
            // decodes to 198.
            QVERIFY2(near(pixels[std::size_t(p)], wanted, 8),
                     qPrintable(QStringLiteral("block %1 pixel %2: %3 for %4")
                                    .arg(block)
                                    .arg(p)
                                    .arg(pixels[std::size_t(p)], 0, 16)
                                    .arg(wanted, 0, 16)));
        }
    }
}

void tst_PhotoSet::sameSeedSameIndex()
{
    QTemporaryDir again;
    QString error;
    // The second run goes to a different folder, so equal bytes also show that neither the output
    // path nor the time of the run gets into the index.
    QVERIFY2(PhotoSetGenerator(testSeed, photoCount).run(again.path(), error), qPrintable(error));
    const QString index = QStringLiteral("sample.qdx");
    QCOMPARE(fileBytes(again.filePath(index)), fileBytes(m_dir.filePath(index)));
    // The path is relative to the dataset's folder and so names the same thumbnail in both runs.
    const QString thumbnail = SampleGenerator::thumbnailPath(m_generator->cameras().photos()[3], QStringLiteral(".dds"));
    QCOMPARE(fileBytes(again.filePath(thumbnail)), fileBytes(m_dir.filePath(thumbnail)));
}

TORVEX_REGISTER_TEST(tst_PhotoSet);
#include "tst_PhotoSet.moc"
