#include "TestRegistry.h"

#include <Artwork.h>

#include <QFile>
#include <QImage>
#include <QTest>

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

    // The committed files are exactly what the generator draws, so it is safe to
    // rerun it and the pictures never drift from their source.
    void resourcesMatchTheGenerator()
    {
        for (const artwork::Picture &picture : artwork::pictures()) {
            QFile file(QLatin1String(":/images/") + picture.name);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(picture.name));
            QVERIFY2(file.readAll() == picture.bytes, qPrintable(picture.name + QLatin1String(" differs from make-artwork's")));
        }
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
