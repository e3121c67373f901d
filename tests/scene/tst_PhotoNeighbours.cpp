// The arrow keys' neighbour table: which photograph lies above, below, left,
// right, in front of and behind each one, nearest by ordering number first.
#include "TestRegistry.h"

#include <scene/PhotoNeighbours.h>

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <numeric>

Q_DECLARE_METATYPE(korm::Point3f)

namespace {

using Record = PhotoNeighbours::Record;

// A camera at `at` looking along -z, or turned a quarter about the vertical
// so that it looks along -x.
korm::Shotf cameraAt(const korm::Point3f &at, bool turned = false)
{
    korm::Shotf shot;
    shot.viewpoint = at;
    if (turned) {
        // The rows are the camera's axes in the world: x (right) is world -z,
        // z is world +x, so the camera looks along world -x.
        shot.rotation(0, 0) = 0;
        shot.rotation(0, 2) = -1;
        shot.rotation(2, 0) = 1;
        shot.rotation(2, 2) = 0;
    }
    return shot;
}

// The rule read literally: every other photograph sorted by |sem difference|
// and index, each filling the entries its offset points to.
std::vector<Record> literalTable(const QVector<korm::Shotf> &cameras, const std::vector<int> &sems)
{
    const int n = cameras.size();
    std::vector<Record> table(n);
    for (int p = 0; p < n; ++p) {
        std::vector<int> others;
        for (int q = 0; q < n; ++q)
            if (q != p)
                others.push_back(q);
        std::stable_sort(others.begin(), others.end(), [&](int a, int b) {
            return std::llabs(qint64(sems[a]) - sems[p]) < std::llabs(qint64(sems[b]) - sems[p]);
        });
        table[p].fill(-1);
        for (int q : others) {
            const korm::Point3f d = cameras[q].viewpoint - cameras[p].viewpoint;
            korm::Point3f c;
            for (int r = 0; r < 3; ++r)
                c[r] = cameras[p].rotation(r, 0) * d.x + cameras[p].rotation(r, 1) * d.y + cameras[p].rotation(r, 2) * d.z;
            const float front = -c.z;
            const std::pair<float, std::pair<int, int>> axes[3] = {
                {c.x, {PhotoNeighbours::Left, PhotoNeighbours::Right}},
                {c.y, {PhotoNeighbours::Below, PhotoNeighbours::Above}},
                {front, {PhotoNeighbours::Behind, PhotoNeighbours::InFront}}};
            for (const auto &[value, entries] : axes) {
                int &entry = table[p][value < 0 ? entries.first : entries.second];
                if (value != 0 && entry == -1)
                    entry = q;
            }
        }
    }
    return table;
}

}

class TestPhotoNeighbours : public QObject {
    Q_OBJECT
private slots:
    void directionsSeenFromTheCamera_data()
    {
        QTest::addColumn<bool>("turned");
        QTest::addColumn<korm::Point3f>("other");
        QTest::addColumn<int>("direction");
        QTest::newRow("right") << false << korm::Point3f(2, 0, 0) << int(PhotoNeighbours::Right);
        QTest::newRow("left") << false << korm::Point3f(-2, 0, 0) << int(PhotoNeighbours::Left);
        QTest::newRow("above") << false << korm::Point3f(0, 3, 0) << int(PhotoNeighbours::Above);
        QTest::newRow("below") << false << korm::Point3f(0, -3, 0) << int(PhotoNeighbours::Below);
        QTest::newRow("in front is along -z") << false << korm::Point3f(0, 0, -1) << int(PhotoNeighbours::InFront);
        QTest::newRow("behind") << false << korm::Point3f(0, 0, 1) << int(PhotoNeighbours::Behind);
        QTest::newRow("turned: in front is along -x") << true << korm::Point3f(-1, 0, 0) << int(PhotoNeighbours::InFront);
        QTest::newRow("turned: right is along -z") << true << korm::Point3f(0, 0, -1) << int(PhotoNeighbours::Right);
    }
    void directionsSeenFromTheCamera()
    {
        QFETCH(bool, turned);
        QFETCH(korm::Point3f, other);
        QFETCH(int, direction);
        const auto table = PhotoNeighbours::build({cameraAt({0, 0, 0}, turned), cameraAt(other)}, {0, 1});
        Record expected;
        expected.fill(-1);
        expected[direction] = 1;
        QCOMPARE(table.at(0), expected);
    }

    // Nearest sem first, whatever the index; equal distances in index order;
    // a zero offset on an axis fills nothing on it.
    void nearestSemWins()
    {
        const QVector<korm::Shotf> cameras{cameraAt({0, 0, 0}), cameraAt({5, 0, 0}), cameraAt({1, 0, 0}),
                                           cameraAt({2, 0, 0}), cameraAt({0, 0, 0})};
        const auto table = PhotoNeighbours::build(cameras, {10, 30, 12, 8, 11});
        QCOMPARE(table[0][PhotoNeighbours::Right], 2);   // |12 - 10| = |8 - 10|: index 2 before 3
        QCOMPARE(table[0][PhotoNeighbours::Left], -1);   // photo 4 stands on the same spot
        QCOMPARE(table[1][PhotoNeighbours::Left], 2);    // sem 12 is nearest to 30
    }

    // The walk outwards in sem order gives what sorting every other photograph
    // by sem distance gives, also with repeated and far-apart sems.
    void matchesTheLiteralRule()
    {
        QRandomGenerator random(99);
        for (int round = 0; round < 20; ++round) {
            const int n = 1 + int(random.bounded(60));
            QVector<korm::Shotf> cameras;
            std::vector<int> sems;
            for (int i = 0; i < n; ++i) {
                cameras << cameraAt(korm::Point3f(float(random.bounded(7)) - 3, float(random.bounded(3)) - 1,
                                                  float(random.bounded(7)) - 3),
                                    random.bounded(2) == 1);
                sems.push_back(round % 2 ? int(random.bounded(10)) : int(random.generate()) / 2);
            }
            QCOMPARE(PhotoNeighbours::build(cameras, sems), literalTable(cameras, sems));
        }
    }
};

TORVEX_REGISTER_TEST(TestPhotoNeighbours);
#include "tst_PhotoNeighbours.moc"
