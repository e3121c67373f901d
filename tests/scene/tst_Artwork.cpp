#include "TestRegistry.h"

#include <Artwork.h>

#include <QImage>
#include <QTest>

#include <algorithm>

namespace {

// Largest difference of one channel between two pictures of the same size.
// Premultiplied, so that the colour of a nearly transparent pixel counts as
// little as it shows.
int largestDifference(const QImage &a, const QImage &b)
{
    const QImage first = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x)
            for (int shift : {0, 8, 16, 24})
                largest = qMax(largest, qAbs(int((p[x] >> shift) & 0xff) - int((q[x] >> shift) & 0xff)));
    }
    return largest;
}

}

class TestArtwork : public QObject {
    Q_OBJECT
private slots:
    // The pictures are linked into every program using viewercore, under the
    // paths the viewer asks for.
    void loadsFromResources_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");

        // The splash is drawn 0.9015625 times as wide as high, at most 640 high.
        QTest::newRow("splash") << ":/images/lumifold_splash.png" << QSize(577, 640) << false;
        // The default map is stretched over a square minimap.
        QTest::newRow("minimap") << ":/images/minimap.jpg" << QSize(256, 256) << false;
        QTest::newRow("slider") << ":/images/slider.png" << QSize(128, 128) << true;
    }

    void loadsFromResources()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(bool, alpha);

        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
        QCOMPARE(image.hasAlphaChannel(), alpha);
    }

    void splashKeepsTheViewersAspect()
    {
        const QImage image(QStringLiteral(":/images/lumifold_splash.png"));
        QCOMPARE(double(image.width()) / image.height(), 0.9015625);
        QVERIFY(image.height() <= 640);
    }

    // The committed files show what the generator draws, so it is safe to rerun
    // it and the pictures never drift from their source. Pixels, not bytes: the
    // raster engine's antialiasing and the JPEG encoder take processor-specific
    // paths that move single levels, and so the encoded bytes.
    void resourcesMatchTheGenerator_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("splash") << "lumifold_splash.png" << 2;
        // A level more in the drawing can move a quantised coefficient: a level
        // on a tenth of the pixels moves decoded ones by up to 7. The grid lines
        // stand 18 levels off the ground.
        QTest::newRow("minimap") << "minimap.jpg" << 10;
        QTest::newRow("slider") << "slider.png" << 2;
    }

    void resourcesMatchTheGenerator()
    {
        QFETCH(QString, name);
        QFETCH(int, tolerance);
        const std::vector<artwork::Picture> generated = artwork::pictures();
        const auto picture = std::find_if(generated.begin(), generated.end(),
                                          [&](const artwork::Picture &candidate) { return candidate.name == name; });
        QVERIFY(picture != generated.end());
        const QImage drawn = QImage::fromData(picture->bytes);
        const QImage stored(QLatin1String(":/images/") + name);
        QVERIFY(!drawn.isNull() && !stored.isNull());
        QCOMPARE(stored.size(), drawn.size());
        QCOMPARE(stored.hasAlphaChannel(), drawn.hasAlphaChannel());
        const int difference = largestDifference(stored, drawn);
        QVERIFY2(difference <= tolerance,
                 qPrintable(name + QLatin1String(" differs from make-artwork's by ") + QString::number(difference)));
    }

    // The slider emits forward from the upper middle, backward from the lower
    // middle and left/right from the halves of the middle band: the arrows sit
    // where only their own code is hit, and the corners, which emit nothing, stay
    // clear. Points are picture pixels, row 0 at the top.
    void sliderArrowsSitInTheirHitAreas_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<bool>("arrow");

        QTest::newRow("forward") << QPoint(64, 21) << true;
        QTest::newRow("backward") << QPoint(64, 106) << true;
        QTest::newRow("left") << QPoint(21, 64) << true;
        QTest::newRow("right") << QPoint(106, 64) << true;
        QTest::newRow("top left corner") << QPoint(15, 15) << false;
        QTest::newRow("top right corner") << QPoint(112, 15) << false;
        QTest::newRow("bottom left corner") << QPoint(15, 112) << false;
        QTest::newRow("bottom right corner") << QPoint(112, 112) << false;
    }

    void sliderArrowsSitInTheirHitAreas()
    {
        QFETCH(QPoint, pixel);
        QFETCH(bool, arrow);

        const QImage image = QImage(QStringLiteral(":/images/slider.png")).convertToFormat(QImage::Format_ARGB32);
        const QColor colour = image.pixelColor(pixel);
        if (arrow) {
            QCOMPARE(colour.alpha(), 255);
            QVERIFY2(colour.lightness() > 200, qPrintable(colour.name()));
        } else {
            QCOMPARE(colour.alpha(), 0);
        }
    }

    // Between the arrows the arms are a see-through pad, so the scene shows through.
    void sliderArmsAreTranslucent()
    {
        const QImage image = QImage(QStringLiteral(":/images/slider.png")).convertToFormat(QImage::Format_ARGB32);
        for (const QPoint &pixel : {QPoint(64, 40), QPoint(64, 88), QPoint(40, 64), QPoint(88, 64)}) {
            const int alpha = image.pixelColor(pixel).alpha();
            QVERIFY2(alpha > 100 && alpha < 255, qPrintable(QString::number(alpha)));
        }
    }
};

TORVEX_REGISTER_TEST(TestArtwork);

#include "tst_Artwork.moc"
