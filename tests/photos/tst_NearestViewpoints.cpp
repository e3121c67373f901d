// The nearest viewpoint found through the tree is the one a scan in index
// order finds, ties to the lowest index, among many points with repeats.
#include "TestRegistry.h"

#include <photos/collection/NearestViewpoints.h>

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Reference answer for the tree: the index of the smallest squared distance, or -1 if the list is
// empty or no point lies at a finite distance.
int scanned(const std::vector<korm::Point3f> &points, const korm::Point3f &q)
{
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < int(points.size()); ++i) {
        // Widening q first makes the subtraction run in double, so the small whole and half
        // coordinates used here give exact distances and true ties.
        const double dx = double(q.x) - points[i].x, dy = double(q.y) - points[i].y, dz = double(q.z) - points[i].z;
        const double d = dx * dx + dy * dy + dz * dz;
        // Strictly less keeps the lowest index among equals; a NaN or infinite distance fails the
        // comparison, so such a point is never chosen.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

}

class tst_NearestViewpoints : public QObject {
    Q_OBJECT

private slots:
    void sameAsAScan_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("grid");
        // A coarse grid gives many points in the same place and many equal distances.
        QTest::newRow("one") << 1 << 1000;
        QTest::newRow("few, scattered") << 7 << 1000;
        QTest::newRow("many, scattered") << 5000 << 1000;
        QTest::newRow("many, on a coarse grid") << 3000 << 4;
        // With grid 1 each coordinate is 0, so index 0 must win every query.
        QTest::newRow("all in one place") << 200 << 1;
    }
    void sameAsAScan()
    {
        QFETCH(int, count);
        QFETCH(int, grid);
        QRandomGenerator random(17);
        // Whole numbers around zero, as grid / 2 is an integer division: grid 4 gives -2 to 1.
        const auto coordinate = [&] { return float(random.bounded(grid)) - grid / 2; };
        std::vector<korm::Point3f> points;
        for (int i = 0; i < count; ++i)
            points.emplace_back(coordinate(), coordinate(), coordinate());
        NearestViewpoints tree;
        tree.build(points);
        for (int k = 0; k < 2000; ++k) {
            // Odd queries move half a step in x, midway between grid neighbours: 0.5 is equally
            // far from 0 and 1.
            const korm::Point3f q(coordinate() + 0.5f * float(k % 2), coordinate(), coordinate());
            QCOMPARE(tree.nearest(q), scanned(points, q));
        }
    }

    void pointsNotFiniteAreNeverNearest()
    {
        const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
        NearestViewpoints tree;
        tree.build({{nan, 0, 0}, {0, inf, 0}, {5, 5, 5}, {0, 0, -inf}});
        QCOMPARE(tree.nearest({0, 0, 0}), 2);
        // Building again on the same tree must leave nothing of the earlier points, or 2 could
        // still be found.
        tree.build({{nan, nan, nan}});
        QCOMPARE(tree.nearest({0, 0, 0}), -1);
        tree.build({});
        QCOMPARE(tree.nearest({1, 2, 3}), -1);
    }
};

TORVEX_REGISTER_TEST(tst_NearestViewpoints);
#include "tst_NearestViewpoints.moc"
