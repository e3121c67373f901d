/*
 * Loads single photos through ImageToken, and in one test through JPG directly, and checks sizes,
 * signals, pixels and the reasons given for failures. Pictures are made in memory, written to a
 * temporary folder or served over HTTP, and loaded by path or URL. What a load does depends on the
 * name's ending and the level, and for full-size JPEG pictures also on the global maxTextureSize.
 * A size of -1 stands for a picture whose size is not known, before a first load or after a failed
 * one.
 */
#include "TestRegistry.h"

#include "PhotoFiles.h"

#include <HttpFixture.h>
#include <ScriptedHttpServer.h>
#include <StderrCapture.h>

#include <dataset/MDataSource.h>
#include <photos/gl/maxTextureSize.h>
#include <photos/images/ImageToken.h>
#include <photos/images/JPG.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <TestFiles.h>

#include <memory>

namespace {

QString fileName(const char *stem)
{
    return HttpFixture::privateName("photos", QLatin1String(stem));
}

}

class TestImageToken : public QObject {
    Q_OBJECT
private:
    // Shared by the tests that need the configured HTTP server, overHttp() and missingOverHttp().
    // The others use local files or start a scripted server of their own.
    HttpFixture m_http;

private slots:
    // Qt Test runs this once before the tests. The certificate has to be trusted before the https
    // rows load anything; without a configured server there is none to trust, and the local tests
    // still run.
    void initTestCase()
    {
        if (m_http.isConfigured())
            QVERIFY(m_http.trustCertificate());
    }

    // The format comes from the name's ending in any letter case; a file of
    // any other kind never loads and has no size.
    void formatByEnding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("byteSize");
        // The same valid JPEG bytes are used for the .png and .jpeg rows, so their refusal can
        // come only from the name.
        const QByteArray jpeg = PhotoFiles::jpegBytes(PhotoFiles::markedPicture(40, 30));
        const QByteArray dds = PhotoFiles::numberedChain(40, 30, 1, 1);
        // The leading :: is needed: inside this class the plain name would find the test slot
        // textureBytes(), not the function it tests.
        QTest::newRow(".jpg") << "a.jpg" << jpeg << ::textureBytes(40, 30, true);
        QTest::newRow(".JPG") << "a.JPG" << jpeg << ::textureBytes(40, 30, true);
        QTest::newRow(".jPg") << "a.jPg" << jpeg << ::textureBytes(40, 30, true);
        // Blocks are 4 x 4 pixels and a partly filled one counts in full: 40 x 30 takes 10 x 8
        // blocks of 8 bytes, 640 in all.
        QTest::newRow(".dds") << "a.dds" << dds << qint64(10 * 8 * 8);
        QTest::newRow(".Dds") << "a.Dds" << dds << qint64(10 * 8 * 8);
        QTest::newRow(".png") << "a.png" << jpeg << qint64(-1);
        QTest::newRow(".jpeg") << "a.jpeg" << jpeg << qint64(-1);
    }
    void formatByEnding()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, byteSize);
        QTemporaryDir folder;
        QVERIFY(TestFiles::writeFile(folder.filePath(name), bytes));
        ImageToken token(folder.filePath(name), 0);
        QSignalSpy ram(&token, &BaseToken::RAMchanged);
        // A byteSize of -1 in the row also says that the load must fail, send no signal and leave
        // no data.
        QCOMPARE(token.loadRam(), byteSize >= 0);
        QCOMPARE(token.byteSize(), byteSize);
        QCOMPARE(ram.count(), byteSize >= 0 ? 1 : 0);
        QCOMPARE(token.ramData() != nullptr, byteSize >= 0);
        // Whether the load worked or not, the token has no texture, a priority of 0 and a state of
        // -3 afterwards.
        QCOMPARE(token.texture(), 0u);
        QCOMPARE(token.nextPriority, 0.0f);
        QCOMPARE(token.state.loadRelaxed(), -3);
    }

    // Every successful load tells the aspect, then the data; an unload tells
    // that the data went, and the size stays known for the caches.
    void signalsOfEveryLoad()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("photo.jpg");
        QVERIFY(TestFiles::writeFile(path, PhotoFiles::jpegBytes(PhotoFiles::markedPicture(100, 50))));
        ImageToken token(path, 0);
        QCOMPARE(token.byteSize(), qint64(-1));
        // Both signals write to one list, because two separate spies could not show which came
        // first.
        QList<QString> events;
        connect(&token, &ImageToken::aspectChanged, this,
                [&](float aspect) { events << QStringLiteral("aspect %1").arg(aspect); });
        // The pointer sent must already be what ramData() returns, so a listener may use either
        // one inside the signal. After an unload both are null, which is recorded as "no data".
        connect(&token, &BaseToken::RAMchanged, this,
                [&](uchar *data) { events << (data == token.ramData() && data ? "data" : "no data"); });
        // The second round shows that a reload is announced in full, including the aspect, though
        // it has not changed.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(token.loadRam());
            // 100 x 50 pixels at 4 bytes make 20000, and the mipmap chain adds a third: 26666.67,
            // cut to 26666.
            QCOMPARE(token.byteSize(), qint64(26666)); // with the mipmap chain
            QCOMPARE(token.dropRam(), 1);
            QVERIFY(!token.ramData());
            QCOMPARE(token.byteSize(), qint64(26666));
        }
        QCOMPARE(events, QList<QString>({"aspect 2", "data", "no data", "aspect 2", "data", "no data"}));
    }

    // Sizes in 64 bits: one large photograph passes 2 GiB.
    void textureBytes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("mipmapped");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("100 x 50") << 100 << 50 << false << qint64(20000);
        QTest::newRow("100 x 50 with mipmaps") << 100 << 50 << true << qint64(26666);
        // 30000 x 20000 x 4 is 2400000000, beyond the 2147483647 a signed 32-bit integer can hold,
        // so the product has to be formed in 64 bits.
        QTest::newRow("30000 x 20000") << 30000 << 20000 << false << qint64(2400000000);
        QTest::newRow("30000 x 20000 with mipmaps") << 30000 << 20000 << true << qint64(3200000000);
        QTest::newRow("empty") << 0 << 7 << true << qint64(0);
        // Negative sides stay "unknown": plain multiplication would turn -1 x -1 into a believable
        // 4 bytes.
        QTest::newRow("unknown") << -1 << -1 << false << qint64(-1);
    }
    void textureBytes()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, mipmapped);
        QFETCH(qint64, bytes);
        QCOMPARE(::textureBytes(width, height, mipmapped), bytes);
    }

    // Thumbnails of JPEG photographs are decoded small: their size and aspect
    // are those of the reduced picture. The full image keeps its own.
    void thumbnailOfJpeg_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QSize>("size");
        QTest::newRow("full image") << 0 << QSize(1000, 600);
        // The long side comes down from 1000 to 256, and 600 x 256 / 1000 = 153.6 rounds to 154.
        QTest::newRow("thumbnail") << 4 << QSize(256, 154);
    }
    void thumbnailOfJpeg()
    {
        QFETCH(int, level);
        QFETCH(QSize, size);
        QTemporaryDir folder;
        const QString path = folder.filePath("photo.jpg");
        QVERIFY(TestFiles::writeFile(path, PhotoFiles::jpegBytes(PhotoFiles::markedPicture(1000, 600))));
        ImageToken token(path, level);
        QSignalSpy aspects(&token, &ImageToken::aspectChanged);
        QVERIFY(token.loadRam());
        QCOMPARE(token.byteSize(), ::textureBytes(size.width(), size.height(), true));
        // The aspect comes from the rounded sides: 256 / 154 is about 1.662 for the thumbnail,
        // while the file's own 1000 / 600 is about 1.667.
        QCOMPARE(aspects.at(0).at(0).toFloat(), float(double(size.width()) / size.height()));
    }

    // A photograph larger than the largest texture is decoded at the scale
    // that fits it, not refused: its long side becomes the limit, its shape
    // stays, and the scale is kept. Thumbnails keep their own size.
    void photographReducedToTheTextureLimit_data()
    {
        QTest::addColumn<QSize>("file");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("level");
        QTest::addColumn<QSize>("decoded");
        // Decoding at 3/8 gives a width of 75, the smallest eighth not below 64, as 2/8 would give
        // only 50. Filtering then takes 75 down to 64.
        QTest::newRow("wide, 3/8 scale then filtered") << QSize(200, 100) << 64 << 0 << QSize(64, 32);
        QTest::newRow("tall") << QSize(90, 300) << 100 << 0 << QSize(30, 100);
        // 5/8 of 2000 is 1250, while 4/8 would give 1000 and fall short of the limit of 1024.
        QTest::newRow("5/8 scale then filtered") << QSize(2000, 1000) << 1024 << 0 << QSize(1024, 512);
        QTest::newRow("at the limit") << QSize(64, 32) << 64 << 0 << QSize(64, 32);
        // A limit of 0 means no limit, so the picture keeps its full size.
        QTest::newRow("limit not known yet") << QSize(200, 100) << 0 << 0 << QSize(200, 100);
        // The limit of 300 is above the thumbnail's 256, so it changes nothing.
        QTest::newRow("thumbnail") << QSize(1000, 600) << 300 << 4 << QSize(256, 154);
    }
    void photographReducedToTheTextureLimit()
    {
        QFETCH(QSize, file);
        QFETCH(int, limit);
        QFETCH(int, level);
        QFETCH(QSize, decoded);
        QTemporaryDir folder;
        const QString path = folder.filePath("photo.jpg");
        const QImage picture = PhotoFiles::markedPicture(file.width(), file.height());
        QVERIFY(TestFiles::writeFile(path, PhotoFiles::jpegBytes(picture)));
        // Has to outlive the QImage made from data() below, which uses this buffer without copying
        // it.
        JPG jpeg(path);
        // The limit is global to the process. It is put back straight after the load and before
        // the first check, because a failing check returns from the function at once and would
        // leave the row's limit to later tests.
        const int largest = maxTextureSize.exchange(limit);
        const bool loaded = jpeg.loadRam(level);
        maxTextureSize = largest;
        QVERIFY2(loaded, qPrintable(jpeg.failureReason()));
        QCOMPARE(QSize(jpeg.width(level), jpeg.height(level)), decoded);
        QCOMPARE(jpeg.byteSize(level), ::textureBytes(decoded.width(), decoded.height(), true));
        // The scale is measured against the file's width, for example 64 / 200 = 0.32 in the first
        // row.
        QCOMPARE(jpeg.scale(), float(decoded.width()) / float(file.width()));
        // The marks stay in their corners: the whole picture was reduced, not cut.
        const QImage shown(jpeg.data(), decoded.width(), decoded.height(), QImage::Format_RGB32);
        // The top left mark is dark and the bottom right one light. The thresholds leave room for
        // JPEG loss and filtering, and the samples lie one pixel in from the corners.
        QVERIFY(qGray(shown.pixel(1, 1)) < 40);
        QVERIFY(qGray(shown.pixel(decoded.width() - 2, decoded.height() - 2)) > 215);
    }

    // Every failed load tells why, for the line that reports a photograph
    // given up. An answer announcing more than a picture may take is refused
    // as soon as its head is in, with the limit in the reason.
    void failureReasons_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("reason");
        const QByteArray jpeg = PhotoFiles::jpegBytes(PhotoFiles::markedPicture(320, 240));
        QTest::newRow("missing file") << QByteArray("missing") << "there is no such file";
        QTest::newRow("cut short") << jpeg.left(jpeg.size() / 2) << "no complete JPEG picture";
        QTest::newRow("not found over HTTP")
            << ScriptedHttpServer::answer("404 Not Found", "gone", "Content-Length: 4\r\n") << "Not Found";
        // Only 100 bytes of the picture follow a head that announces one byte more than the limit,
        // so the expected reason can come only from the head.
        QTest::newRow("announced above the limit")
            << ScriptedHttpServer::answer("200 OK", jpeg.left(100),
                                          "Content-Length: " + QByteArray::number(MDataSource::largestPictureBytes + 1)
                                              + "\r\n")
            << QStringLiteral("the answer announces %1 bytes, more than the limit of %2 bytes")
                   .arg(MDataSource::largestPictureBytes + 1)
                   .arg(MDataSource::largestPictureBytes);
    }
    void failureReasons()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        // Declared outside the branch because the server has to be running until loadRam() below
        // has finished.
        std::unique_ptr<ScriptedHttpServer> server;
        QString path = folder.filePath("photo.jpg");
        // The answer itself picks the source: an HTTP answer is served by a scripted server, the
        // word "missing" leaves the path without a file, and anything else becomes the file's
        // contents.
        if (answer.startsWith("HTTP/")) {
            server = std::make_unique<ScriptedHttpServer>(answer);
            path = server->url("photo.jpg");
        } else if (answer != "missing") {
            QVERIFY(TestFiles::writeFile(path, answer));
        }
        ImageToken token(path, 0);
        StderrCapture errors;
        QVERIFY(!token.loadRam());
        QVERIFY2(token.failureReason().contains(reason), qPrintable(token.failureReason()));
    }

    // A broken photograph fails to load, says nothing and keeps no size.
    void truncatedJpeg()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("photo.jpg");
        const QByteArray jpeg = PhotoFiles::jpegBytes(PhotoFiles::markedPicture(320, 240));
        QVERIFY(TestFiles::writeFile(path, jpeg.left(jpeg.size() * 2 / 3)));
        ImageToken token(path, 0);
        QSignalSpy aspects(&token, &ImageToken::aspectChanged);
        QSignalSpy ram(&token, &BaseToken::RAMchanged);
        QVERIFY(!token.loadRam());
        // Neither count can be negative, so a sum of 0 means that neither signal was sent:
        // listeners hear no aspect for a picture that did not decode.
        QCOMPARE(aspects.count() + ram.count(), 0);
        QCOMPARE(token.byteSize(), qint64(-1));
        QVERIFY(!token.ramData());
    }

    void overHttp_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("http://") << "http://";
        QTest::newRow("HTTP://") << "HTTP://";
        QTest::newRow("https://") << "https://";
        // Schemes are matched in any letter case, so these spellings must load just as the
        // lower-case ones do.
        QTest::newRow("Https://") << "Https://";
    }
    void overHttp()
    {
        REQUIRE_HTTP_FIXTURE(m_http);
        QFETCH(QString, scheme);
        const QString name = fileName("photo.JPG");
        // The upper-case ending shows that the format is found from a URL's ending in the same way
        // as from a file's.
        m_http.serve(name, PhotoFiles::jpegBytes(PhotoFiles::markedPicture(120, 80)));
        const bool secure = scheme.compare("https://", Qt::CaseInsensitive) == 0;
        const QString url = secure ? m_http.secureUrl(name) : m_http.url(name);
        // Replaces the scheme of the fixture's URL with the row's spelling: everything after "://"
        // is kept, so host and path stay as they were.
        ImageToken token(scheme + url.mid(url.indexOf("://") + 3), 0);
        QVERIFY(token.loadRam());
        QCOMPARE(token.byteSize(), ::textureBytes(120, 80, true));
    }

    void missingOverHttp()
    {
        REQUIRE_HTTP_FIXTURE(m_http);
        // This name is never passed to serve(), so the server has nothing to give for it.
        const QString url = m_http.url(fileName("missing.jpg"));
        ImageToken token(url, 0);
        // Must exist before the load, since the error line checked below is written while
        // loadRam() runs.
        StderrCapture errors;
        QVERIFY(!token.loadRam());
        QVERIFY(errors.text().startsWith("Error while loading data from " + url.toUtf8()));
        QCOMPARE(token.byteSize(), qint64(-1));
    }
};

TORVEX_REGISTER_TEST(TestImageToken);
#include "tst_ImageToken.moc"
