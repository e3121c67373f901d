/*
 * Checks that DXT1 finds, sizes, loads and drops the levels of DDS files, and that ImageToken
 * passes on the results and the reasons for failure. Files come from ImageMagick, as an
 * independent writer, or from PhotoFiles, where a level's number can be read from its bytes. Each
 * test writes into a temporary folder of its own, opens the file by path and compares sizes, bytes
 * or messages. The shared state is maxTextureSize, which one test changes and puts back before its
 * checks.
 */
#include "TestRegistry.h"

#include "PhotoFiles.h"

#include <photos/gl/maxTextureSize.h>
#include <photos/images/DXT1.h>
#include <photos/images/ImageToken.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <TestFiles.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The colour a level's pixel must show where the source is plain all round
// it (one level pixel beyond its own box); invalid where the source changes
// nearby and the mipmap filter mixes colours.
QColor plainSourceColor(const QImage &source, int level, int x, int y)
{
    // One level pixel covers s x s source pixels. At level 2, x = 5 covers columns 20 to 23, and
    // with a neighbour on either side the area runs from 16 up to but not including 28, cut at the
    // picture's edge.
    const int s = 1 << level;
    const int left = std::max(0, (x - 1) * s), right = std::min(source.width(), (x + 2) * s);
    const int top = std::max(0, (y - 1) * s), bottom = std::min(source.height(), (y + 2) * s);
    const QRgb first = source.pixel(left, top);
    for (int sy = top; sy < bottom; ++sy)
        for (int sx = left; sx < right; ++sx)
            if (source.pixel(sx, sy) != first)
                return QColor();
    // Reached when the whole area has one colour, so a filter that reaches no further than one
    // level pixel must give that colour too.
    return QColor(first);
}

bool isNear(const QColor &a, QRgb b)
{
    // The margin leaves room for 16-bit colours and filtering, yet plain red and blue, 255 apart
    // in two channels, can never pass for each other.
    return std::abs(a.red() - qRed(b)) <= 40 && std::abs(a.green() - qGreen(b)) <= 40
           && std::abs(a.blue() - qBlue(b)) <= 40;
}

}

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. A failed check returns from the slot at once, so
// code after it is skipped.
class TestDXT1 : public QObject {
    Q_OBJECT
private slots:
    // ImageMagick writes the chain; every level we read shows the source at
    // that level's size, and the levels end where the file ends.
    void readsImageMagickChains_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<int>("mipmaps");
        QTest::addColumn<int>("levels");
        // The full picture counts as a level besides its mipmaps, hence 4 and 5.
        QTest::newRow("256 x 128, 4 mipmaps") << PhotoFiles::quadrantPicture(256, 128) << 4 << 5;
        // Its short side reaches 1 pixel three levels before the long one.
        QImage strip(64, 4, QImage::Format_RGB32);
        strip.fill(Qt::red);
        for (int y = 0; y < 4; ++y)
            for (int x = 32; x < 64; ++x)
                strip.setPixelColor(x, y, Qt::blue);
        // 64 halves six times down to 1, so 6 mipmaps and the full picture make 7 levels.
        QTest::newRow("64 x 4 down to 1 x 1") << strip << 6 << 7;
    }
    void readsImageMagickChains()
    {
        QFETCH(QImage, source);
        QFETCH(int, mipmaps);
        QFETCH(int, levels);
        QTemporaryDir folder;
        const QString path = folder.filePath("chain.dds");
        QString error;
        QVERIFY2(PhotoFiles::convertPicture(source,
                                            {"-define", "dds:compression=dxt1", "-define",
                                             QStringLiteral("dds:mipmaps=%1").arg(mipmaps)},
                                            "DDS:" + path, error),
                 qPrintable(error));
        DXT1 dds(path);
        // The layout is worked out from the 128 header bytes alone and then held against the real
        // file.
        const DdsChain chain = DdsChain::fromHeader(TestFiles::fileBytes(path).constData(), 128);
        QCOMPARE(chain.levels, levels);
        // The last level must end exactly at the end of the file. A wrong size or offset of an
        // earlier level would shift this sum.
        QCOMPARE(chain.levelOffset(levels - 1) + chain.levelBytes(levels - 1), QFileInfo(path).size());
        for (int level = 0; level < levels; ++level) {
            const int w = dds.width(level), h = dds.height(level);
            QCOMPARE(w, std::max(1, source.width() >> level));
            QCOMPARE(h, std::max(1, source.height() >> level));
            // The size was asked for before this load, so it has to come from the header and not
            // from loaded data.
            QVERIFY(dds.loadRam(level));
            // ImageMagick's own levels thinner than a block are no faithful
            // reduction of the source (a 4 x 1 level of a red and blue strip
            // comes all red), so only their place and size are compared.
            const QImage decoded = PhotoFiles::decodeDxt1(dds.data(), w, h);
            // For the strip this compares level 0 alone, since level 1 is already 32 x 2. The 256
            // x 128 chain ends at 16 x 8, so all its levels are compared.
            for (int y = 0; y < h && w >= 4 && h >= 4; ++y)
                for (int x = 0; x < w; ++x) {
                    const QColor expected = plainSourceColor(source, level, x, y);
                    QVERIFY2(!expected.isValid() || isNear(expected, decoded.pixel(x, y)),
                             qPrintable(QStringLiteral("level %1 pixel %2, %3").arg(level).arg(x).arg(y)));
                }
            // Dropping must leave no pointer behind, or a caller could read memory that is gone.
            QVERIFY(dds.dropRam(level));
            QVERIFY(!dds.data());
        }
        // Levels count from 0, so this index is one past the last.
        QVERIFY(!dds.loadRam(levels));
    }

    void levelsOf1000x600()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("photo.dds");
        QVERIFY(TestFiles::writeFile(path, PhotoFiles::numberedChain(1000, 600, 5, 5)));
        DXT1 dds(path);
        // Sides round down when halved: 1000 / 16 is 62 and 600 / 16 is 37.
        QCOMPARE(dds.width(4), 62);
        QCOMPARE(dds.height(4), 37);
        // Blocks round up instead: 62 x 37 takes 16 x 10 blocks of 8 bytes. Level 0 takes 250 x
        // 150 blocks, 300000 bytes.
        QCOMPARE(dds.byteSize(4), qint64(1280));
        QCOMPARE(dds.byteSize(0), qint64(300000));
        const DdsChain chain = DdsChain::fromHeader(PhotoFiles::ddsHead(1000, 600, 5).constData(), 128);
        QCOMPARE(chain.levelOffset(0), qint64(128));
        // The header and the four larger levels come first. Level 2 is 250 x 150, so 63 x 38
        // blocks or 19152 bytes; level 3 is 125 x 75, so 32 x 19 blocks or 4864 bytes.
        QCOMPARE(chain.levelOffset(4), qint64(128 + 300000 + 75000 + 19152 + 4864));
        // Out of order and without a drop in between, so data() must follow the latest load
        // whether the level is smaller or larger than the one before.
        for (int level : {4, 0, 2}) {
            QVERIFY(dds.loadRam(level));
            const QByteArray read(reinterpret_cast<const char *>(dds.data()), int(dds.byteSize(level)));
            // The whole level is compared, so even one byte taken from a neighbouring level shows.
            QCOMPARE(read, QByteArray(read.size(), char(level + 1)));
        }
    }

    void twelveLevelsCountAsTen()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("photo.dds");
        QVERIFY(TestFiles::writeFile(path, PhotoFiles::numberedChain(4096, 4096, 12, 12)));
        DXT1 dds(path);
        // Level 9 is the tenth and last one accepted: 4096 / 512 is 8 pixels, filled with the
        // value 10.
        QVERIFY(dds.loadRam(9));
        QCOMPARE(dds.width(9), 8);
        QCOMPARE(dds.data()[0], uchar(10));
        // The file does hold level 10, so the refusal comes from the limit of ten and not from
        // missing bytes.
        QVERIFY(!dds.loadRam(10));
        QVERIFY(!dds.dropRam(10));
        QCOMPARE(dds.byteSize(10), qint64(-1));
    }

    // A file that does not hold what its header claims fails to load, and the
    // size it claims allocates nothing.
    void refusesBrokenFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("level");
        QTest::addColumn<qint64>("byteSize");
        const QByteArray whole = PhotoFiles::numberedChain(1000, 600, 5, 5);
        QTest::newRow("missing") << QByteArray() << 0 << qint64(-1);
        // 31 bytes end inside the mipmap count, which takes bytes 28 to 31.
        QTest::newRow("shorter than the header") << whole.left(31) << 0 << qint64(-1);
        // The size is reported from the header even though no level bytes follow; the load is what
        // fails.
        QTest::newRow("header only") << whole.left(128) << 0 << qint64(300000);
        // The missing byte is the last one of level 4, the file's last level.
        QTest::newRow("level 4 one byte short") << whole.left(whole.size() - 1) << 4 << qint64(1280);
        QTest::newRow("level 0 one byte short") << whole.left(128 + 299999) << 0 << qint64(300000);
        // The header says 0 mipmaps although five levels follow: level 0 still has a size, but
        // does not load.
        QTest::newRow("no levels") << PhotoFiles::numberedChain(1000, 600, 5, 0) << 0 << qint64(300000);
        QTest::newRow("width 0") << PhotoFiles::numberedChain(0, 600, 1, 1) << 0 << qint64(-1);
        QTest::newRow("height 0") << PhotoFiles::numberedChain(600, 0, 1, 1) << 0 << qint64(-1);
        QTest::newRow("side above 32768") << PhotoFiles::ddsHead(40000, 8, 1) + QByteArray(80000, '\0') << 0 << qint64(-1);
        // 8192 x 8192 blocks of 8 bytes are 536870912, the size at the largest side allowed,
        // claimed by a file of 328 bytes.
        QTest::newRow("largest sides, few bytes") << PhotoFiles::ddsHead(32768, 32768, 10) + QByteArray(200, '\0') << 0
                                                  << qint64(536870912);
        // Read as a signed 32-bit number this side would be -1, so it must be refused as too large
        // or as negative, not used.
        QTest::newRow("sides of 2^32 - 1") << PhotoFiles::ddsHead(0xFFFFFFFF, 0xFFFFFFFF, 10) + QByteArray(200, '\0') << 0
                                           << qint64(-1);
        QTest::newRow("negative level") << whole << -1 << qint64(-1);
    }
    void refusesBrokenFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, level);
        QFETCH(qint64, byteSize);
        QTemporaryDir folder;
        const QString path = folder.filePath("photo.dds");
        // This row leaves the file out altogether, which is not the same as an empty file.
        if (QTest::currentDataTag() != QLatin1String("missing"))
            QVERIFY(TestFiles::writeFile(path, file));
        DXT1 dds(path);
        QCOMPARE(dds.byteSize(level), byteSize);
        QVERIFY(!dds.loadRam(level));
        QVERIFY(!dds.data());
    }

    // Only DXT1 chains are read: a file without the signature, or whose levels
    // are coded otherwise (and so laid out otherwise), loads nothing and says why.
    void refusesOtherKinds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        // The bytes of one valid level without its head, to be put behind heads that are wrong in
        // one respect.
        const QByteArray levels = PhotoFiles::numberedChain(64, 64, 1, 1).mid(128);
        QByteArray unsigned_ = PhotoFiles::ddsHead(64, 64, 1) + levels;
        unsigned_.replace(0, 4, "PNG ");
        QTest::newRow("no signature") << unsigned_ << "no DDS file";
        // DXT5 takes 16 bytes per block, twice as many as DXT1, so the level bytes are added twice
        // to give the file its proper length.
        QTest::newRow("DXT5") << PhotoFiles::ddsHead(64, 64, 1, "DXT5") + levels + levels
                              << "coded as \"DXT5\"; only DXT1";
        QTest::newRow("DX10 header") << PhotoFiles::ddsHead(64, 64, 1, "DX10") + levels << "coded as \"DX10\"";
        // An empty code is stored as four zero bytes, which the message must show in readable
        // form.
        QTest::newRow("uncompressed") << PhotoFiles::ddsHead(64, 64, 1, QByteArray()) + levels
                                      << "coded as \"%00%00%00%00\"";
        QTest::newRow("header cut short") << PhotoFiles::ddsHead(64, 64, 1).left(100) << "shorter than a DDS header";
        QTest::newRow("side of 0") << PhotoFiles::ddsHead(0, 64, 1) + levels << "side of 0 or above 32768";
    }
    void refusesOtherKinds()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = folder.filePath("photo.dds");
        QVERIFY(TestFiles::writeFile(path, file));
        ImageToken token(path, 0);
        // Asked before any load, so the refusal must already show in the size.
        QCOMPARE(token.byteSize(), qint64(-1));
        QVERIFY(!token.loadRam());
        QVERIFY(!token.ramData());
        // The rows hold just the telling part of the message, so its other wording may change
        // freely.
        QVERIFY2(token.failureReason().contains(reason), qPrintable(token.failureReason()));
    }

    // A level larger than the largest texture stands for the first level of
    // the chain that fits, in size and in the bytes read; a chain none of whose
    // levels fits loads nothing. Level k of a numbered chain holds bytes k + 1.
    void levelsAboveTheTextureLimit_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("shown");
        // The sides go 256, 128, 64, so level 2 is the first whose longer side is within 64.
        QTest::newRow("level 0 too wide, level 2 fits") << QSize(256, 128) << 5 << 64 << 0 << 2;
        QTest::newRow("too tall") << QSize(64, 256) << 5 << 64 << 0 << 2;
        // A side equal to the limit still fits.
        QTest::newRow("fits exactly") << QSize(256, 128) << 5 << 256 << 0 << 0;
        // A limit of 0 rules nothing out, so level 0 stands for itself.
        QTest::newRow("limit not known yet") << QSize(256, 128) << 5 << 0 << 0 << 0;
        QTest::newRow("thumbnail fits") << QSize(256, 128) << 5 << 64 << 4 << 4;
        // The search starts at the level asked for: level 4 is 256 wide, level 5 is 128 and fits.
        QTest::newRow("thumbnail too wide") << QSize(4096, 64) << 6 << 128 << 4 << 5;
        QTest::newRow("32768 x 4, two levels") << QSize(32768, 4) << 2 << 16384 << 0 << 1;
        // Level 1 would fit at 16384, but this chain ends before it.
        QTest::newRow("32768 x 4, one level") << QSize(32768, 4) << 1 << 16384 << 0 << -1;
        QTest::newRow("no level fits") << QSize(256, 128) << 2 << 64 << 0 << -1;
    }
    void levelsAboveTheTextureLimit()
    {
        QFETCH(QSize, size);
        QFETCH(int, levels);
        QFETCH(int, limit);
        QFETCH(int, level);
        QFETCH(int, shown);
        QTemporaryDir folder;
        const QString path = folder.filePath("photo.dds");
        QVERIFY(TestFiles::writeFile(path, PhotoFiles::numberedChain(size.width(), size.height(), levels, levels)));
        // The limit is shared by the whole program. It is set before the DXT1 is made, and the old
        // value is kept for putting back.
        const int largest = maxTextureSize.exchange(limit);
        DXT1 dds(path);
        const DdsChain chain = DdsChain::fromHeader(TestFiles::fileBytes(path).constData(), 128);
        // When no level fits, the sizes reported are still those of the level asked for.
        const int sized = shown >= 0 ? shown : level;
        const int width = dds.width(level), height = dds.height(level);
        const qint64 bytes = dds.byteSize(level);
        const bool loaded = dds.loadRam(level);
        // First and last byte together show that the whole range lies in one level. They are taken
        // now because the checks come after the limit is put back.
        const uchar first = loaded ? dds.data()[0] : 0, last = loaded ? dds.data()[bytes - 1] : 0;
        // This must come before the checks below, since a failing one returns at once and would
        // leave the limit changed for later tests.
        maxTextureSize = largest;
        QCOMPARE(width, chain.levelWidth(sized));
        QCOMPARE(height, chain.levelHeight(sized));
        QCOMPARE(bytes, chain.levelBytes(sized));
        QCOMPARE(loaded, shown >= 0);
        if (loaded) {
            QCOMPARE(int(first), shown + 1);
            QCOMPARE(int(last), shown + 1);
            QVERIFY(limit == 0 || (width <= limit && height <= limit));
        } else {
            // The message must name the limit, and does so with the value in force during the
            // load.
            QVERIFY2(dds.failureReason().contains(QStringLiteral("fits in the largest texture (%1)").arg(limit)),
                     qPrintable(dds.failureReason()));
            QVERIFY(!dds.data());
        }
    }

    // The file name goes to the file system whole, in any script.
    void opensNonAsciiFolders()
    {
        QTemporaryDir folder;
        // Umlauts, a dash and Japanese together fit no single 8-bit code page, so a path squeezed
        // through one would not be found.
        const QString sub = folder.filePath(QStringLiteral("Fotos Zürich – 東京"));
        QVERIFY(QDir().mkpath(sub));
        const QString path = sub + QStringLiteral("/Bild ü.Dds");
        QVERIFY(TestFiles::writeFile(path, PhotoFiles::numberedChain(1000, 600, 5, 5)));
        ImageToken token(path, 4);
        // The spy has to listen before the load, as it records just the signals sent after it was
        // made.
        QSignalSpy aspects(&token, &ImageToken::aspectChanged);
        QVERIFY(token.loadRam());
        QCOMPARE(token.byteSize(), qint64(1280));
        QCOMPARE(aspects.count(), 1);
        // The aspect comes from the level's own rounded sides, 62 / 37 or about 1.676, and not
        // from 1000 / 600, about 1.667.
        QCOMPARE(aspects.at(0).at(0).toFloat(), float(62.0 / 37.0));
        // Level 4 of the numbered chain holds bytes of value 5.
        QCOMPARE(token.ramData()[0], uchar(5));
    }
};

TORVEX_REGISTER_TEST(TestDXT1);
#include "tst_DXT1.moc"
