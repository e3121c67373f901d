#include "TestRegistry.h"

#include "PhotoFiles.h"

#include <photos/images/JpegDecode.h>

#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace {

QImage decode(const QByteArray &bytes, int longSideLimit = 0)
{
    return decodeJpeg(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), longSideLimit);
}

// Qt's own reading of the same bytes, the reference for our pixels.
QImage referenceDecode(const QByteArray &bytes)
{
    return QImage::fromData(bytes, "JPG").convertToFormat(QImage::Format_RGB32);
}

}

class TestJpegDecode : public QObject {
    Q_OBJECT
private slots:
    // Pixels as Qt's decoder reads them, in the upload's byte order, for the
    // kinds of JPEG that photographs come in.
    void decodesLikeQt_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("baseline 4:2:0") << QStringList{"-quality", "92", "-sampling-factor", "2x2"};
        QTest::newRow("baseline 4:4:4") << QStringList{"-quality", "92", "-sampling-factor", "1x1"};
        QTest::newRow("progressive") << QStringList{"-quality", "92", "-interlace", "Plane"};
        QTest::newRow("grey") << QStringList{"-colorspace", "Gray"};
        QTest::newRow("cmyk") << QStringList{"-colorspace", "CMYK"};
    }
    void decodesLikeQt()
    {
        QFETCH(QStringList, options);
        QTemporaryDir folder;
        const QString path = folder.filePath("picture.jpg");
        QString error;
        const QImage source = PhotoFiles::markedPicture(120, 72);
        QVERIFY2(PhotoFiles::convertPicture(source, options, path, error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();

        const QImage decoded = decode(bytes);
        QCOMPARE(decoded.format(), QImage::Format_RGB32);
        QCOMPARE(decoded.size(), source.size());
        QVERIFY(decoded.pixel(0, 0) >> 24 == 0xFF);
        QVERIFY2(PhotoFiles::largestDifference(decoded, referenceDecode(bytes)) <= 4, "differs from Qt's reading");
        // The same picture as the source, not a mirrored or flipped one: only
        // the grey row loses the colours.
        if (QTest::currentDataTag() != QLatin1String("grey"))
            QVERIFY(PhotoFiles::largestDifference(decoded, source) <= 48);
        QVERIFY(qGray(decoded.pixel(2, 2)) < 40);
        QVERIFY(qGray(decoded.pixel(117, 69)) > 215);
    }

    // A thumbnail (any level above 0) is at most 256 pixels on its long side
    // and keeps the photograph's proportions; smaller pictures come whole.
    void thumbnailSize_data()
    {
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("thumbnail");
        QTest::newRow("landscape 4:3") << QSize(1600, 1200) << QSize(256, 192);
        QTest::newRow("portrait") << QSize(600, 1000) << QSize(154, 256);
        QTest::newRow("odd sides") << QSize(1001, 601) << QSize(256, 154);
        QTest::newRow("thin strip") << QSize(2000, 9) << QSize(256, 1);
        QTest::newRow("just above") << QSize(257, 100) << QSize(256, 100);
        QTest::newRow("already small") << QSize(256, 80) << QSize(256, 80);
        QTest::newRow("tiny") << QSize(40, 30) << QSize(40, 30);
    }
    void thumbnailSize()
    {
        QFETCH(QSize, original);
        QFETCH(QSize, thumbnail);
        const QImage source = PhotoFiles::markedPicture(original.width(), original.height());
        const QImage reduced = decode(PhotoFiles::jpegBytes(source), 256);
        QCOMPARE(reduced.size(), thumbnail);
        QCOMPARE(reduced.format(), QImage::Format_RGB32);
        // The reduced picture shows the photograph: compared with a smooth
        // scaling of Qt's full decode, beside the sharp edges of the marks.
        const QImage expected = source.scaled(thumbnail, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int far = 0;
        for (int y = 0; y < thumbnail.height(); ++y)
            for (int x = 0; x < thumbnail.width(); ++x)
                far += std::abs(qGray(reduced.pixel(x, y)) - qGray(expected.pixel(x, y))) > 40;
        QVERIFY2(far * 20 <= thumbnail.width() * thumbnail.height(), qPrintable(QString::number(far)));
    }

    // Bytes that are not a whole JPEG give no picture (and end no process).
    void refusesBrokenBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray photo = PhotoFiles::jpegBytes(PhotoFiles::markedPicture(320, 240));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a jpeg") << QByteArray("GIF89a, surely not a JPEG at all");
        QTest::newRow("header only") << photo.left(photo.indexOf("\xFF\xDA"));
        QTest::newRow("truncated at 60 %") << photo.left(photo.size() * 6 / 10);
        QTest::newRow("truncated before the end marker") << photo.left(photo.size() - 2 - 200);
        QByteArray marker = photo;
        marker.insert(photo.indexOf("\xFF\xDA") + 300, "\xFF\xC4", 2);
        QTest::newRow("marker in the scan") << marker;
    }
    void refusesBrokenBytes()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(decode(bytes).isNull());
        QVERIFY(decode(bytes, 256).isNull());
    }

    // A header's size is refused before anything is allocated for it: a
    // complete picture one row over the pixel limit is refused, one within it
    // decodes.
    void refusesHugePictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("640 x 480") << QSize(640, 480) << true;
        QTest::newRow("one row over the limit") << QSize(16384, 16385) << false;
        QTest::newRow("65535 x 65535") << QSize(65535, 65535) << false;
    }
    void refusesHugePictures()
    {
        QFETCH(QSize, size);
        QFETCH(bool, decodes);
        QVERIFY(qint64(size.width()) * size.height() <= largestJpegPixels || !decodes);
        const QImage picture = decode(PhotoFiles::flatGrayJpeg(size.width(), size.height()));
        QCOMPARE(!picture.isNull(), decodes);
        if (decodes) {
            QCOMPARE(picture.size(), size);
            QCOMPARE(picture.pixel(size.width() - 1, size.height() - 1), qRgb(128, 128, 128));
        }
    }

    // Each scan of a progressive JPEG is a pass over the whole picture: a file
    // of endless scans would hold a worker for ever, so more than the limit
    // are refused.
    void refusesEndlessScans_data()
    {
        QTest::addColumn<int>("refinements");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("64 scans") << 0 << true;
        QTest::newRow("448 scans") << 6 << true;
        QTest::newRow("512 scans") << 7 << false;
    }
    void refusesEndlessScans()
    {
        QFETCH(int, refinements);
        QFETCH(bool, decodes);
        QVERIFY(64 * (refinements + 1) <= largestJpegScans || !decodes);
        const QImage picture = decode(PhotoFiles::manyScanGrayJpeg(refinements));
        QCOMPARE(!picture.isNull(), decodes);
        if (decodes)
            QCOMPARE(picture.pixel(7, 7), qRgb(128, 128, 128));
    }
};

TORVEX_REGISTER_TEST(TestJpegDecode);
#include "tst_JpegDecode.moc"
