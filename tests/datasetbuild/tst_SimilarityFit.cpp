// The geo fit: a known similarity comes back from noisy positions with gross
// errors among them, and the frame it leads to maps GPS and cameras alike.
#include "TestRegistry.h"

#include <DatasetFrame.h>
#include <SimilarityFit.h>

#include <QTest>

#include <cmath>

using korm::Point3d;

namespace {

// Turned about z, then about x, scaled, moved.
korm::Matrix44d knownSimilarity(double scale)
{
    const double a = 0.7, b = -0.4;
    korm::Matrix44d aboutZ, aboutX;
    // Only the four cells of the turn are set, so this relies on a new matrix starting as the
    // identity.
    aboutZ(0, 0) = aboutZ(1, 1) = std::cos(a);
    aboutZ(0, 1) = -std::sin(a);
    aboutZ(1, 0) = std::sin(a);
    aboutX(1, 1) = aboutX(2, 2) = std::cos(b);
    aboutX(1, 2) = -std::sin(b);
    aboutX(2, 1) = std::sin(b);
    // The right-hand factor acts first, hence z before x. The scale also multiplies the corner
    // cell, which is put back to 1, and the shift is written afterwards so that it stays unscaled.
    korm::Matrix44d m = aboutX * aboutZ * scale;
    m(3, 3) = 1;
    m(0, 3) = 120;
    m(1, 3) = -40;
    m(2, 3) = 7;
    return m;
}

// Deterministic noise in [-0.5, 0.5).
double noise(int i, int axis)
{
    const double v = std::sin(i * 12.9898 + axis * 78.233) * 43758.5453;
    return v - std::floor(v) - 0.5;
}

}

class TestSimilarityFit : public QObject {
    Q_OBJECT

private slots:
    void recoversKnownSimilarity_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("noiseMetres");
        QTest::addColumn<int>("outliers");
        QTest::newRow("exact, few") << 4 << 0.0 << 0;
        // Taking 3 of 15 positions gives 455 triples and 3 of 60 gives 34220, so these two rows
        // differ widely in the work a full search would need.
        QTest::newRow("noisy, all-triples search") << 15 << 3.0 << 3;
        QTest::newRow("noisy, sampled triples") << 60 << 3.0 << 12;
    }

    void recoversKnownSimilarity()
    {
        QFETCH(int, count);
        QFETCH(double, noiseMetres);
        QFETCH(int, outliers);
        int toPlace = outliers;
        const korm::Matrix44d truth = knownSimilarity(2.5);
        std::vector<Point3d> from, to;
        for (int i = 0; i < count; ++i) {
            const Point3d p(20 * std::cos(i * 0.7), 3 * std::sin(i * 1.3), 25 * std::sin(i * 0.5));
            Point3d q = truth.project(p);
            for (int k = 0; k < 3; ++k)
                q[k] += noiseMetres * noise(i, k);
            // Gross errors go to i = 1, 6, 11 and so on, and the count must leave room for them:
            // twelve need i up to 56, which 60 positions allow.
            if (i % 5 == 1 && toPlace > 0) {
                // All are moved by the same 173 metres or so, thus they agree among themselves on
                // a wrong shift, and the fit must side with the larger group.
                q = q + Point3d(150, -80, 30);
                --toPlace;
            }
            from.push_back(p);
            to.push_back(q);
        }
        const SimilarityFit fit = fitSimilarityRobust(from, to, 1.0);
        QVERIFY(fit.ok);
        QCOMPARE(fit.rejected, outliers);
        // Noise of 3 moves each axis by at most 1.5, so a position by at most 2.6, which stays
        // under this bound.
        QVERIFY2(fit.rms <= noiseMetres + 1e-6, qPrintable(QString::number(fit.rms)));
        QVERIFY(std::fabs(fit.scale - 2.5) < 0.01 + noiseMetres * 0.01);
        // Within the noise over the whole set of positions.
        for (int i = 0; i < count; ++i)
            QVERIFY(korm::norm(fit.transform.project(from[std::size_t(i)]) - truth.project(from[std::size_t(i)]))
                    < 1e-6 + noiseMetres);
    }

    // Both sets advance evenly along a line, so a scale could be found, but the turn about that
    // line stays open.
    void pointsOnALineMakeNoFit()
    {
        std::vector<Point3d> from, to;
        for (int i = 0; i < 6; ++i) {
            from.emplace_back(i, 2 * i, 0);
            to.emplace_back(3 * i, 0, i);
        }
        QVERIFY(!fitSimilarity(from, to).ok);
        QVERIFY(!fitSimilarityRobust(from, to, 1).ok);
    }

    // Without enough GPS the reconstruction is turned so that the mean up is +y.
    void levelsWithoutGps_data()
    {
        QTest::addColumn<int>("withGps");
        QTest::addColumn<double>("spread");
        QTest::addColumn<QString>("why");
        QTest::newRow("two with GPS") << 2 << 100.0 << "GPS on 2 photographs, 3 needed";
        // At i = 4 the position differs from the first by 4e-7 and 1.6e-6 degrees, under 0.2
        // metres, so five positions are enough in number but not in extent.
        QTest::newRow("all in one spot") << 5 << 1e-7 << "GPS positions within";
    }

    void levelsWithoutGps()
    {
        QFETCH(int, withGps);
        QFETCH(double, spread);
        QFETCH(QString, why);
        const Point3d up = Point3d(0.3, -0.2, 0.9) * (1.0 / korm::norm(Point3d(0.3, -0.2, 0.9)));
        std::vector<Point3d> centres, ups;
        std::vector<std::optional<GpsPosition>> gps;
        for (int i = 0; i < 5; ++i) {
            centres.emplace_back(i, i * i, 3 * i);
            ups.push_back(up);
            if (i < withGps)
                gps.push_back(GpsPosition{8.9 + spread * i, 46 + spread * i * i, std::nullopt});
            else
                gps.emplace_back();
        }
        const DatasetFrame frame = chooseFrame(centres, ups, gps);
        QVERIFY(!frame.geoReferenced);
        QVERIFY2(frame.description.contains(why), qPrintable(frame.description));
        // The up vector goes through project() like a position, so a shift or a change of scale in
        // the frame would show here as well as a wrong turn.
        const Point3d turned = frame.toModel.project(up);
        QVERIFY(korm::norm(turned - Point3d(0, 1, 0)) < 1e-9);
    }
};

TORVEX_REGISTER_TEST(TestSimilarityFit);
#include "tst_SimilarityFit.moc"
