#include "TestRegistry.h"

#include <FaceReordering.h>

#include <QTest>

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <random>
#include <vector>

using Triangle = std::array<quint16, 3>;
using Triangles = std::vector<Triangle>;
Q_DECLARE_METATYPE(Triangles)

namespace {

bool reorder(Triangles &triangles, int nvert, int cacheSize = 24)
{
    return tessary::reorderFaces(triangles.empty() ? nullptr : triangles[0].data(), int(triangles.size()), nvert,
                                 cacheSize);
}

// Two triangles per cell of a grid of side x side vertices, row by row.
Triangles grid(int side)
{
    Triangles triangles;
    for (int row = 0; row + 1 < side; ++row)
        for (int column = 0; column + 1 < side; ++column) {
            const quint16 v = quint16(row * side + column);
            triangles.push_back({v, quint16(v + 1), quint16(v + side)});
            triangles.push_back({quint16(v + 1), quint16(v + side + 1), quint16(v + side)});
        }
    return triangles;
}

// A fan of uses triangles around vertex 0.
Triangles fan(int uses)
{
    Triangles triangles;
    for (int i = 0; i < uses; ++i)
        triangles.push_back({0, quint16(i + 1), quint16(i + 2)});
    return triangles;
}

// Average vertex-cache misses per triangle with a FIFO cache of 24 entries.
double missesPerTriangle(const Triangles &triangles)
{
    std::deque<quint16> cache;
    int misses = 0;
    for (const Triangle &t : triangles)
        for (const quint16 v : t) {
            if (std::find(cache.begin(), cache.end(), v) != cache.end())
                continue;
            ++misses;
            cache.push_back(v);
            if (cache.size() > 24)
                cache.pop_front();
        }
    return double(misses) / double(triangles.size());
}

Triangles sorted(Triangles triangles)
{
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

}

class TestFaceReordering : public QObject {
    Q_OBJECT
private slots:
    void refused_data()
    {
        QTest::addColumn<Triangles>("triangles");
        QTest::addColumn<int>("nvert");
        QTest::addColumn<int>("cacheSize");

        const Triangles quad = {{0, 1, 2}, {2, 1, 3}};
        QTest::newRow("cache size 0") << quad << 4 << 0;
        QTest::newRow("negative cache size") << quad << 4 << -1;
        QTest::newRow("no faces") << Triangles() << 4 << 24;
        QTest::newRow("3 vertices") << Triangles{{0, 1, 2}, {2, 1, 0}} << 3 << 24;
        QTest::newRow("a vertex in 256 triangles") << fan(256) << 258 << 24;
        QTest::newRow("index not below nvert") << Triangles{{0, 1, 2}, {2, 1, 4}} << 4 << 24;
        QTest::newRow("largest index out of range") << Triangles{{0, 1, 65535}, {2, 1, 3}} << 4 << 24;
    }

    void refused()
    {
        QFETCH(Triangles, triangles);
        QFETCH(int, nvert);
        QFETCH(int, cacheSize);

        Triangles faces = triangles;
        QVERIFY(!reorder(faces, nvert, cacheSize));
        QCOMPARE(faces, triangles);
    }

    // Outputs worked out by hand from the fanning rules.
    void order_data()
    {
        QTest::addColumn<Triangles>("triangles");
        QTest::addColumn<int>("nvert");
        QTest::addColumn<Triangles>("expected");

        // After fanning vertex 0, vertex 1 (older in the cache) wins over vertex
        // 2; vertex 1's list gives (2 1 3) before (1 5 3); vertex 2 ends it.
        QTest::newRow("oldest neighbour fans next")
            << Triangles{{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {1, 5, 3}} << 6
            << Triangles{{0, 1, 2}, {2, 1, 3}, {1, 5, 3}, {2, 3, 4}};
        // Vertex 0 has no triangle: the scan cursor finds vertex 1 first.
        QTest::newRow("vertex 0 unused") << Triangles{{5, 6, 7}, {1, 2, 3}, {7, 6, 8}} << 9
                                         << Triangles{{1, 2, 3}, {5, 6, 7}, {7, 6, 8}};
        // Each isolated triangle is a dead end; the stack finds nothing live and
        // the cursor goes on in vertex order.
        QTest::newRow("isolated triangles") << Triangles{{6, 7, 8}, {0, 1, 2}, {3, 4, 5}} << 9
                                            << Triangles{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}};
        QTest::newRow("degenerate triangle") << Triangles{{4, 4, 5}, {0, 1, 2}, {4, 5, 6}} << 7
                                             << Triangles{{0, 1, 2}, {4, 4, 5}, {4, 5, 6}};
    }

    void order()
    {
        QFETCH(Triangles, triangles);
        QFETCH(int, nvert);
        QFETCH(Triangles, expected);

        QVERIFY(reorder(triangles, nvert));
        QCOMPARE(triangles, expected);
    }

    void permutation_data()
    {
        QTest::addColumn<Triangles>("triangles");
        QTest::addColumn<int>("nvert");
        QTest::addColumn<int>("cacheSize");

        Triangles shuffled = grid(40);
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
        QTest::newRow("shuffled grid") << shuffled << 40 * 40 << 24;
        QTest::newRow("cache of one") << shuffled << 40 * 40 << 1;
        QTest::newRow("largest cache size") << shuffled << 40 * 40 << std::numeric_limits<int>::max();
        QTest::newRow("vertex in 255 triangles") << fan(255) << 257 << 24;
        QTest::newRow("largest index") << Triangles{{65535, 0, 1}, {1, 2, 65535}} << 65536 << 24;
        QTest::newRow("more vertices than indices reach") << Triangles{{0, 1, 2}, {2, 1, 3}} << 70000 << 24;
    }

    void permutation()
    {
        QFETCH(Triangles, triangles);
        QFETCH(int, nvert);
        QFETCH(int, cacheSize);

        Triangles faces = triangles;
        QVERIFY(reorder(faces, nvert, cacheSize));
        // Sorting whole triangles also checks that each kept its index order.
        QCOMPARE(sorted(faces), sorted(triangles));
    }

    void fewerCacheMisses()
    {
        Triangles rows = grid(64);
        Triangles shuffled = rows;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
        const double before = missesPerTriangle(shuffled);

        QVERIFY(reorder(shuffled, 64 * 64));
        const double after = missesPerTriangle(shuffled);
        QVERIFY2(after < 0.8 && after < before / 2 && after < missesPerTriangle(rows),
                 qPrintable(QString("misses per triangle: shuffled %1, reordered %2, rows %3")
                                .arg(before)
                                .arg(after)
                                .arg(missesPerTriangle(rows))));
    }

    // Vertex 2000 is pushed on the dead-end ring by the first triangle but fans
    // too many triangles to be chosen; a strip then runs into a dead end. With
    // 1023 entries pushed after it, the ring has forgotten it and the scan
    // cursor finds the lower vertex 3 first; with 1020 the ring still holds it.
    void deadEndRingForgetsOldest_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<bool>("forgotten");

        QTest::newRow("1020 pushes later") << 340 << false;
        QTest::newRow("1023 pushes later") << 341 << true;
        QTest::newRow("1200 pushes later") << 400 << true;
    }

    void deadEndRingForgetsOldest()
    {
        QFETCH(int, strip);
        QFETCH(bool, forgotten);

        constexpr quint16 old = 2000;
        Triangles triangles = {{0, 10, old}, {3, 4, 5}};
        for (quint16 i = 0; i < 12; ++i)
            triangles.push_back({old, quint16(3000 + i), quint16(3001 + i)});
        const Triangle firstOfOld = triangles[2];
        for (int i = 0; i < strip; ++i)
            triangles.push_back({quint16(10 + i), quint16(11 + i), quint16(12 + i)});

        QVERIFY(reorder(triangles, 3013));
        const Triangle afterStrip = triangles[1 + strip];
        const Triangle expected = forgotten ? Triangle{3, 4, 5} : firstOfOld;
        QCOMPARE(afterStrip, expected);
    }
};

TORVEX_REGISTER_TEST(TestFaceReordering);
#include "tst_FaceReordering.moc"
