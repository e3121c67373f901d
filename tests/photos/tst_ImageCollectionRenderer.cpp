/*
 * Checks a group of photos through its public calls and signals alone: selecting the current,
 * active and highlighted photo, finding the nearest one, and carrying an activation over to a
 * linked group. Most groups are built from viewpoints only, with names of files that are not
 * there, since selection and linking need no pixels. One test writes a real image chain to see
 * which level each token reads. A QSignalSpy is attached once the starting state is set, so its
 * count covers just the calls under test; signals matter as much as values here, because some
 * calls announce an unchanged value again and others must stay silent.
 */
#include "TestRegistry.h"

#include "PhotoFiles.h"

#include <photos/collection/ImageCollectionRenderer.h>
#include <photos/images/ImageToken.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <TestFiles.h>

#include <memory>
#include <vector>

namespace {

// Sets the viewpoint and leaves the rest of the shot as built by default, which is enough because
// photos are compared by viewpoint.
korm::Shotf cameraAt(float x, float y, float z)
{
    korm::Shotf shot;
    shot.viewpoint = korm::Point3f(x, y, z);
    return shot;
}

// A group of photos at the given viewpoints; the files need not exist.
std::unique_ptr<ImageCollectionRenderer> groupAt(const std::vector<korm::Point3f> &viewpoints)
{
    auto group = std::make_unique<ImageCollectionRenderer>();
    // Photos are added in the order of the viewpoints, so an index into the list is also the
    // photo's id in the tests below. Depth, ordering number and texts are the same for each photo
    // and play no part there.
    for (const korm::Point3f &p : viewpoints)
        group->addPhoto("image.jpg", "thumbnail.jpg", cameraAt(p.x, p.y, p.z), 1, 0, {});
    return group;
}

// Takes the first argument of each recorded emission, in the order they were sent, so one
// comparison checks the ids, their order and their number. The spied signal must carry an
// argument: at(0) on an empty list is an error.
QList<int> arguments(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &call : spy)
        values << call.at(0).toInt();
    return values;
}

// A point on a face counts as inside, as it must: a box drawn tightly round the viewpoints has the
// outermost ones on its faces.
bool encloses(const korm::Box3f &box, const korm::Point3f &p)
{
    for (int i = 0; i < 3; ++i)
        if (p[i] < box.min[i] || p[i] > box.max[i])
            return false;
    return true;
}

}

class TestImageCollectionRenderer : public QObject {
    Q_OBJECT
private slots:
    // Each photo keeps its camera, depth, ordering number and texts together,
    // and its two tokens read the full image and the thumbnail level.
    void addPhotoKeepsEverythingTogether()
    {
        QTemporaryDir folder;
        const QString image = folder.filePath("chain.dds");
        QVERIFY(TestFiles::writeFile(image, PhotoFiles::numberedChain(256, 128, 5, 5)));
        ImageCollectionRenderer group;
        QCOMPARE(group.projectionReliability(), 0.5f);
        group.addPhoto("first.jpg", "first-thumbnail.jpg", cameraAt(1, 2, 3), 4.5f, 7,
                       {"2011:05:01 10:00:00", "8.5", "38.9", "120"});
        // Image and thumbnail get the same path, so the sizes and bytes checked below can differ
        // only by the level each token reads, not by the file.
        group.addPhoto(image, image, cameraAt(-1, 0, 0), 2, 3, {"t", "lon", "lat", "alt"});

        QCOMPARE(group.photoCount(), 2);
        QCOMPARE(group.shot(0).viewpoint, korm::Point3f(1, 2, 3));
        QCOMPARE(group.shots().size(), 2);
        QCOMPARE(group.shots().at(1).viewpoint, korm::Point3f(-1, 0, 0));
        QCOMPARE(group.depth(0), 4.5f);
        QCOMPARE(group.sem(0), 7);
        QCOMPARE(group.sem(1), 3);
        QCOMPARE(group.photoInfo(0).time, QString("2011:05:01 10:00:00"));
        QCOMPARE(group.photoInfo(0).longitude, QString("8.5"));
        QCOMPARE(group.photoInfo(0).latitude, QString("38.9"));
        QCOMPARE(group.photoInfo(0).altitude, QString("120"));
        QCOMPARE(group.photoInfo(1).altitude, QString("alt"));
        // Adding photos selects none of them: all three ids start at -1, which stands for no
        // photo.
        QCOMPARE(group.current(), -1);
        QCOMPARE(group.active(), -1);
        QCOMPARE(group.highlighted(), -1);

        // Level k of the chain holds bytes k + 1.
        ImageToken *full = group.imageToken(1);
        ImageToken *thumbnail = group.thumbnailToken(1);
        QVERIFY(full != thumbnail);
        // Sizes are asked before either loadRam(), so they have to be known without the pixels. A
        // block covers 4 x 4 pixels in 8 bytes: 256 x 128 makes 64 x 32 blocks, and level 4, at 16
        // x 8 pixels, makes 4 x 2 blocks or 64 bytes.
        QCOMPARE(full->byteSize(), qint64(64 * 32 * 8));
        QCOMPARE(thumbnail->byteSize(), qint64(4 * 2 * 8));
        QVERIFY(full->loadRam() && thumbnail->loadRam());
        QCOMPARE(full->ramData()[0], uchar(1));
        QCOMPARE(thumbnail->ramData()[0], uchar(5));
    }

    void destructionDeletesEveryToken()
    {
        auto group = groupAt({{0, 0, 0}, {1, 0, 0}});
        // QPointer turns null when its object is destroyed, so the tokens can be asked about after
        // the group is gone without touching freed memory.
        const QList<QPointer<ImageToken>> tokens = {group->imageToken(0), group->imageToken(1),
                                                    group->thumbnailToken(0), group->thumbnailToken(1)};
        group.reset();
        for (const QPointer<ImageToken> &token : tokens)
            QVERIFY(token.isNull());
    }

    // Nearest by viewpoint, the lower index on ties; current() without photos.
    void nearestPhoto_data()
    {
        QTest::addColumn<QVector<float>>("xs");
        QTest::addColumn<int>("current");
        QTest::addColumn<float>("x");
        QTest::addColumn<int>("nearest");
        // The camera at 6 is 6, 1 and 4 away from the photos, so index 1 wins.
        QTest::newRow("nearest") << QVector<float>{0, 5, 10} << -1 << 6.f << 1;
        // Photos 1 and 2 are both 2 away from 6.
        QTest::newRow("tie keeps the lower index") << QVector<float>{0, 4, 8} << -1 << 6.f << 1;
        // Both photos are 1 away from 3 and photo 1 is current; the answer is still 0, so being
        // current gives no advantage in a tie.
        QTest::newRow("tie with the current one") << QVector<float>{2, 4} << 1 << 3.f << 0;
        QTest::newRow("no photo: current") << QVector<float>{} << -1 << 3.f << -1;
    }
    void nearestPhoto()
    {
        QFETCH(QVector<float>, xs);
        QFETCH(int, current);
        QFETCH(float, x);
        QFETCH(int, nearest);
        std::vector<korm::Point3f> viewpoints;
        // Photos and camera share y = 1 and z = -2, which leaves the distance along x alone to
        // decide.
        for (float v : xs)
            viewpoints.emplace_back(v, 1, -2);
        auto group = groupAt(viewpoints);
        // The rows with -1 rely on setCurrent() ignoring an id outside the group, so the group
        // simply stays without a current photo.
        group->setCurrent(current);
        QCOMPARE(group->nearestPhoto(cameraAt(x, 1, -2)), nearest);
    }

    void setCurrentByCamera()
    {
        auto group = groupAt({{0, 0, 0}, {0, 10, 0}, {0, 20, 0}});
        QSignalSpy current(group.get(), &ImageCollectionRenderer::currentChanged);
        // The camera is about 18, 8.1 and 2.2 away from the three photos, so photo 2 becomes
        // current, with a single announcement.
        group->setCurrent(cameraAt(0, 18, 1));
        QCOMPARE(group->current(), 2);
        QCOMPARE(arguments(current), QList<int>{2});

        auto empty = groupAt({});
        QSignalSpy none(empty.get(), &ImageCollectionRenderer::currentChanged);
        empty->setCurrent(cameraAt(0, 0, 0));
        QCOMPARE(empty->current(), -1);
        QCOMPARE(none.count(), 0);
    }

    // Ids outside the group (a host command, a stale pick) change nothing.
    void selectionIgnoresOutsideIds_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("inside");
        QTest::newRow("first") << 0 << true;
        QTest::newRow("last") << 2 << true;
        QTest::newRow("count") << 3 << false;
        QTest::newRow("negative") << -1 << false;
        QTest::newRow("far") << 1000 << false;
    }
    void selectionIgnoresOutsideIds()
    {
        QFETCH(int, id);
        QFETCH(bool, inside);
        auto group = groupAt({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
        QSignalSpy current(group.get(), &ImageCollectionRenderer::currentChanged);
        QSignalSpy active(group.get(), &ImageCollectionRenderer::activeChanged);
        group->setCurrent(id);
        // The group starts at -1, so an ignored id shows as -1 here. For the row with id -1 the
        // value alone would prove nothing; the signal count tells that the call was ignored.
        QCOMPARE(group->current(), inside ? id : -1);
        QCOMPARE(current.count(), inside ? 1 : 0);
        group->setActive(id);
        QCOMPARE(group->active(), inside ? id : -1);
        QCOMPARE(group->current(), inside ? id : -1);
        QCOMPARE(arguments(active), inside ? QList<int>{id} : QList<int>{});
    }

    // An id not below the count keeps the old value and announces it again.
    void setHighlighted_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("highlighted");
        QTest::newRow("photo") << 2 << 2;
        QTest::newRow("none") << -1 << -1;
        QTest::newRow("count") << 3 << 1;
        QTest::newRow("beyond") << 50 << 1;
    }
    void setHighlighted()
    {
        QFETCH(int, id);
        QFETCH(int, highlighted);
        auto group = groupAt({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
        // Highlighting photo 1 before the spy exists gives refused ids a value to fall back on
        // that differs from -1. Unlike setCurrent(), this setter accepts -1, which clears the
        // highlight.
        group->setHighlighted(1);
        QSignalSpy spy(group.get(), &ImageCollectionRenderer::highlightedChanged);
        group->setHighlighted(id);
        QCOMPARE(group->highlighted(), highlighted);
        QCOMPARE(arguments(spy), QList<int>{highlighted});
    }

    void activation()
    {
        auto group = groupAt({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
        QSignalSpy current(group.get(), &ImageCollectionRenderer::currentChanged);
        QSignalSpy active(group.get(), &ImageCollectionRenderer::activeChanged);
        // With no current photo there is nothing to activate, and no signal may suggest otherwise.
        group->activateCurrent();
        QCOMPARE(active.count(), 0);

        group->setCurrent(2);
        group->activateCurrent();
        QCOMPARE(group->active(), 2);
        QCOMPARE(arguments(active), QList<int>{2});

        group->setHighlighted(1);
        // Activating the highlighted photo also makes it current, so both lists grow from 2 to 2,
        // 1.
        group->activateHighlighted();
        QCOMPARE(group->current(), 1);
        QCOMPARE(group->active(), 1);
        // The extra parentheses keep the preprocessor from splitting the macro's argument at the
        // comma inside the braces.
        QCOMPARE(arguments(current), (QList<int>{2, 1}));
        QCOMPARE(arguments(active), (QList<int>{2, 1}));

        // Nothing under the mouse: nothing changes.
        group->setHighlighted(-1);
        group->activateHighlighted();
        QCOMPARE(group->current(), 1);
        QCOMPARE(group->active(), 1);
        QCOMPARE(active.count(), 2);
    }

    // A with 3 photos and B with 5, linked both ways: each pairs every photo of
    // the other with its nearest own photo, bounds the other's viewpoints, and
    // activating a photo makes the nearest one of the other group current there.
    void linkBothWays()
    {
        const std::vector<korm::Point3f> a = {{0, 0, 0}, {10, 0, 0}, {20, 0, 5}};
        const std::vector<korm::Point3f> b = {{1, 0, 0}, {9, 1, 0}, {19, 0, 4}, {11, -3, 0}, {-2, 2, 2}};
        auto groupA = groupAt(a);
        auto groupB = groupAt(b);
        // Before linking, the box is the empty one, whose max.x is -1. Its corners mean nothing as
        // coordinates, so isEmpty() has to be asked before they are used.
        QCOMPARE(groupA->bounds().max.x, -1.f);
        QVERIFY(groupA->bounds().isEmpty());
        groupB->link(groupA.get());
        groupA->link(groupB.get());

        for (const korm::Point3f &p : b)
            QVERIFY(encloses(groupA->bounds(), p));
        for (const korm::Point3f &p : a)
            QVERIFY(encloses(groupB->bounds(), p));
        // Only the other group's viewpoints count: B reaches from x = -2 to 19, while A's own
        // third photo at x = 20 stays out of A's box.
        QCOMPARE(groupA->bounds().min.x, -2.f);
        QCOMPARE(groupA->bounds().max.x, 19.f);
        QCOMPARE(groupB->bounds().max.z, 5.f);

        // B's photo j pairs with A's nearest; every one of B's five is known to A.
        const QList<int> nearestInA = {0, 1, 2, 1, 0};
        // For example B's photo 3 at (11, -3, 0) has a squared distance of 10 to A's photo 1,
        // against 130 to photo 0 and 115 to photo 2. A new spy in each turn starts the count at
        // zero.
        for (int j = 0; j < int(b.size()); ++j) {
            QSignalSpy current(groupA.get(), &ImageCollectionRenderer::currentChanged);
            groupB->setActive(j);
            QCOMPARE(groupA->current(), nearestInA.at(j));
            // Once from the link's connection, once directly: the same photo.
            QCOMPARE(arguments(current), (QList<int>{nearestInA.at(j), nearestInA.at(j)}));
            // An activation arrives in the other group as a current photo, not as an active one.
            // Were it activated there too, it would cross back again.
            QCOMPARE(groupA->active(), -1);
        }
        const QList<int> nearestInB = {0, 1, 2};
        // A's photo 1 has two close candidates in B: photo 1 at a squared distance of 2 and photo
        // 3 at 10.
        for (int i = 0; i < int(a.size()); ++i) {
            QSignalSpy current(groupB.get(), &ImageCollectionRenderer::currentChanged);
            groupA->setActive(i);
            QCOMPARE(groupB->current(), nearestInB.at(i));
            QCOMPARE(current.count(), 2);
        }

        // Activating the current photo crosses over too.
        groupB->setCurrent(3);
        // Attached after setCurrent(3), so the two emissions counted come from activateCurrent()
        // alone.
        QSignalSpy current(groupA.get(), &ImageCollectionRenderer::currentChanged);
        groupB->activateCurrent();
        QCOMPARE(groupA->current(), 1);
        QCOMPARE(current.count(), 2);
    }

    // A group without photos has no nearest photo for the other's: it keeps
    // its state and says nothing.
    void linkToEmptyGroup()
    {
        auto empty = groupAt({});
        auto full = groupAt({{0, 0, 0}, {3, 0, 0}});
        empty->link(full.get());
        full->link(empty.get());
        // The box follows the other group's photos, not the group's own: the full group has
        // nothing to bound, while the empty one bounds two viewpoints.
        QVERIFY(full->bounds().isEmpty());
        QVERIFY(!empty->bounds().isEmpty());
        QSignalSpy current(empty.get(), &ImageCollectionRenderer::currentChanged);
        full->setActive(1);
        QCOMPARE(full->active(), 1);
        QCOMPARE(empty->current(), -1);
        QCOMPARE(current.count(), 0);
    }

    // The other group may go first: activating here then reaches no one.
    void linkedGroupDeleted()
    {
        auto groupA = groupAt({{0, 0, 0}});
        auto groupB = groupAt({{1, 0, 0}});
        groupA->link(groupB.get());
        groupB->link(groupA.get());
        // Both links are in place when B goes, so A must not reach through its link to the
        // destroyed group.
        groupB.reset();
        QSignalSpy active(groupA.get(), &ImageCollectionRenderer::activeChanged);
        groupA->setActive(0);
        groupA->activateCurrent();
        // activateCurrent() is silent while no photo is current, so a count of 2 needs photo 0 to
        // be current after setActive(0). It also shows that activating an already active photo is
        // announced again.
        QCOMPARE(active.count(), 2);
    }

    // Linking again replaces the pairing and the connection, not adds to them.
    void relinkReplaces()
    {
        auto groupA = groupAt({{0, 0, 0}});
        auto groupB = groupAt({{0, 0, 0}, {5, 0, 0}});
        auto groupC = groupAt({{0, 0, 0}});
        groupA->link(groupB.get());
        groupA->link(groupB.get());
        QSignalSpy currentB(groupB.get(), &ImageCollectionRenderer::currentChanged);
        groupB->link(groupA.get());
        groupA->setActive(0);
        // One emission comes from the connection and one from the direct call. Had the second
        // link() added another connection, there would be three.
        QCOMPARE(currentB.count(), 2);

        groupA->link(groupC.get());
        QSignalSpy currentC(groupC.get(), &ImageCollectionRenderer::currentChanged);
        groupC->link(groupA.get());
        // Drops the two emissions counted above, so the zero below speaks for the new link alone.
        // B is still linked to A at this point, and that must not bring A's activations to it.
        currentB.clear();
        groupA->setActive(0);
        QCOMPARE(currentB.count(), 0);
        QCOMPARE(currentC.count(), 2);
    }
};

TORVEX_REGISTER_TEST(TestImageCollectionRenderer);
#include "tst_ImageCollectionRenderer.moc"
