// Reading "longitude latitude" texts and finding the photograph taken nearest
// to them.
#include "TestRegistry.h"

#include <scene/PhotoGeoSearch.h>

#include <QTest>

namespace {

// Photographs carrying these longitude and latitude texts, in order.
QVector<PhotoInfo> photosAt(const QList<std::pair<QString, QString>> &positions)
{
    QVector<PhotoInfo> photos;
    // The first and last fields are the same for each photograph, so only the position can decide
    // a search.
    for (const auto &[longitude, latitude] : positions)
        photos.append({QStringLiteral("0"), longitude, latitude, QStringLiteral("0 m")});
    return photos;
}

}

class TestPhotoGeoSearch : public QObject {
    Q_OBJECT
private slots:
    // The text must split at single blanks into exactly two parts, otherwise both numbers read 0.
    // A malformed part zeroes only itself.
    void parseLongLat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("latitude");
        QTest::newRow("two numbers") << "8.9366 38.96" << 8.9366 << 38.96;
        QTest::newRow("negative and exponent") << "-1.5 2e1" << -1.5 << 20.0;
        QTest::newRow("malformed part reads 0") << "x 38.96" << 0.0 << 38.96;
        QTest::newRow("one number") << "8.9366" << 0.0 << 0.0;
        QTest::newRow("two blanks make three parts") << "8.9366  38.96" << 0.0 << 0.0;
        QTest::newRow("three numbers") << "1 2 3" << 0.0 << 0.0;
        QTest::newRow("empty") << "" << 0.0 << 0.0;
    }

    void parseLongLat()
    {
        QFETCH(QString, text);
        QFETCH(double, longitude);
        QFETCH(double, latitude);
        // The leading :: is needed: inside the class the plain name means the test slot, which
        // takes no argument.
        const LongLat p = ::parseLongLat(text);
        QCOMPARE(p.longitude, longitude);
        QCOMPARE(p.latitude, latitude);
    }

    void nearestPhoto_data()
    {
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("nearest");
        // Photographs at (8, 39), (9, 39), (8.5, 39) and again (9, 39); west
        // and south negate.
        QTest::newRow("exactly on one") << 9.0 << 39.0 << 0 << 1;
        QTest::newRow("nearest of three") << 8.6 << 39.1 << 0 << 2;
        // 8.25 lies 0.25 from both photograph 0 and photograph 2. The start, 2, gets no preference
        // in the tie.
        QTest::newRow("equal distances keep the lower index") << 8.25 << 39.0 << 2 << 0;
        QTest::newRow("same place twice keeps the first") << 9.1 << 39.0 << 0 << 1;
        // Longitudes do not wrap round: -352 counts as 360 away from 8, not as the same place.
        // Nothing is nearer than that, so the start comes back, although photograph 0 is the
        // closest.
        QTest::newRow("360 degrees away keeps the start") << -352.0 << 39.0 << 3 << 3;
    }

    void nearestPhoto()
    {
        QFETCH(double, longitude);
        QFETCH(double, latitude);
        QFETCH(int, start);
        QFETCH(int, nearest);
        // Minutes are sixtieths of a degree, so 8d 30m is 8.5. Photographs 1 and 3 share one place
        // to test duplicates.
        const QVector<PhotoInfo> photos = photosAt({{"E 8d 0m 0.0s", "N 39d 0m 0.0s"},
                                                    {"E 9d 0m 0.0s", "N 39d 0m 0.0s"},
                                                    {"E 8d 30m 0.0s", "N 39d 0m 0.0s"},
                                                    {"E 9d 0m 0.0s", "N 39d 0m 0.0s"}});
        QCOMPARE(nearestPhotoByLongLat(photos, {longitude, latitude}, start), nearest);
    }

    void westAndSouthAreNegative()
    {
        const QVector<PhotoInfo> photos = photosAt({{"E 2d 0m 0.0s", "N 3d 0m 0.0s"}, {"W 2d 0m 0.0s", "S 3d 0m 0.0s"}});
        // Were the letters W and S ignored, both photographs would tie and index 0 would win, so 1
        // proves the signs are applied. Each search starts from the wrong photograph, so handing
        // back the start would fail too.
        QCOMPARE(nearestPhotoByLongLat(photos, {-2, -3}, 0), 1);
        QCOMPARE(nearestPhotoByLongLat(photos, {2, 3}, 1), 0);
    }

    void noPhotographsKeepTheStart()
    {
        // With nothing to compare, the start is returned as it is, even -1, which is no index into
        // the list.
        QCOMPARE(nearestPhotoByLongLat({}, {8, 39}, -1), -1);
    }
};

TORVEX_REGISTER_TEST(TestPhotoGeoSearch);
#include "tst_PhotoGeoSearch.moc"
