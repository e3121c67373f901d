// A dataset with a bottom and a top collection: the overlays drawn over the
// top bar keep their input, switching the collection navigation uses switches
// all that belongs to it, the time filter and the photo view speak of that
// collection, held toggle keys act once, and moves asked while the view rests
// ask for the frame that carries them out.
#include "SceneDataset.h"
#include "SceneEvents.h"
#include "SceneView.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <photos/cache/PCController.h>
#include <photos/collection/ImageCollectionRenderer.h>
#include <photos/overlays/minimap.h>
#include <photos/overlays/slider.h>
#include <scene/scene_renderer.h>
#include <shell/GlobalOptions.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int viewWidth = SceneView::width;
constexpr int viewHeight = SceneView::height;

const QStringList bottomDays{QStringLiteral("2010:01:01 00:00:00"), QStringLiteral("2010:01:02 00:00:00"),
                             QStringLiteral("2010:01:03 00:00:00")};
const QStringList topDays{QStringLiteral("2015:06:01 00:00:00"), QStringLiteral("2015:06:02 00:00:00"),
                          QStringLiteral("2015:06:03 00:00:00"), QStringLiteral("2015:06:04 00:00:00")};

QPoint eventCentreOf(const ViewRect &r)
{
    return QPoint(r.x + r.width / 2, viewHeight - (r.y + r.height / 2));
}

// A point of the top bar that no overlay covers: the middle of its lower half.
QPoint topBarPoint(const scene_renderer &renderer)
{
    return QPoint(viewWidth / 2, renderer.photos().bars().bar(1)->height() * 3 / 4);
}

void keyRelease(scene_renderer &renderer, int code, bool autoRepeat)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(), autoRepeat);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(), autoRepeat);
    renderer.keyPress(&press);
    renderer.keyRelease(&release);
}

}

class TestTwoCollections : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(SceneDataset::writePly(folder.filePath("quad.ply"), {{1, 0, QColor(Qt::red)}}));
        const QByteArray collections =
            SceneDataset::collection(false, bottomDays) + SceneDataset::collection(true, topDays);
        QVERIFY(TestFiles::writeFile(folder.filePath("set.qdx"),
                                     SceneDataset::index(QStringLiteral("./quad.ply"), 5, collections)));
    }

    void init()
    {
        GlobalOptions::barHeights = {0.25f, 0.25f};
        renderer = std::make_unique<scene_renderer>();
        view = std::make_unique<SceneView>(*renderer);
        view->frame();
        // Moves jump (key I), which spares the tests the glides' time.
        keyRelease(*renderer, Qt::Key_I, false);
        renderer->open(folder.filePath("set.qdx"));
        QVERIFY(renderer->photos().renderer(0) && renderer->photos().renderer(1));
        // A drawn frame tells the top bar where the view's top is.
        view->makeCurrent();
        glViewport(0, 0, viewWidth, viewHeight);
        renderer->drawThumbnailBars();
        view->doneCurrent();
    }

    void cleanup()
    {
        view.reset();
        renderer.reset();
    }

    // The minimap and the pad lie over the top bar; where they are drawn,
    // presses and moves are theirs.
    void overlaysOverTheTopBarKeepTheirInput_data()
    {
        QTest::addColumn<bool>("press");
        QTest::addColumn<bool>("onMinimap");
        QTest::newRow("press on the minimap") << true << true;
        QTest::newRow("press on the pad") << true << false;
        QTest::newRow("move over the minimap") << false << true;
        QTest::newRow("move over the pad") << false << false;
    }
    void overlaysOverTheTopBarKeepTheirInput()
    {
        QFETCH(bool, press);
        QFETCH(bool, onMinimap);
        const ViewRect r = onMinimap ? renderer->overlays().minimapWidget()->rect()
                                     : renderer->overlays().navigationSlider()->rect();
        const QPoint at = eventCentreOf(r);
        QVERIFY2(at.y() < renderer->photos().bars().bar(1)->height(), "the overlay must lie over the top bar");
        SceneEvents::mouse(*renderer, press ? QEvent::MouseButtonPress : QEvent::MouseMove, at,
                           press ? Qt::LeftButton : Qt::NoButton);
        QCOMPARE(renderer->input().target(), onMinimap ? InputTarget::Minimap : InputTarget::NavigationSlider);
        QCOMPARE(renderer->photos().activeCollection(), 0);
    }

    // Hovering the top bar makes its collection the one navigation uses, and
    // with it the minimap's places, the extent, the arrow keys' neighbours
    // and the time filter; hovering the bottom bar switches all of it back.
    void hoveringABarSwitchesItsWholeCollection()
    {
        QCOMPARE(renderer->photos().activeCollection(), 0);
        QCOMPARE(renderer->overlays().minimapWidget()->positions().size(), std::size_t(3));
        QCOMPARE(renderer->navigator().neighbours().size(), std::size_t(3));
        QCOMPARE(renderer->navigator().sceneExtent(), 2.0f);
        QCOMPARE(renderer->filter().timeFilter()->currentTime().date(), QDate(2010, 1, 3));

        SceneEvents::mouse(*renderer, QEvent::MouseMove, topBarPoint(*renderer), Qt::NoButton);
        QCOMPARE(renderer->input().target(), InputTarget::TopBar);
        QCOMPARE(renderer->photos().activeCollection(), 1);
        QCOMPARE(renderer->overlays().minimapWidget()->positions().size(), std::size_t(4));
        QCOMPARE(renderer->navigator().neighbours().size(), std::size_t(4));
        QCOMPARE(renderer->navigator().sceneExtent(), 3.0f);
        QCOMPARE(renderer->filter().timeFilter()->currentTime().date(), QDate(2015, 6, 4));
        QCOMPARE(renderer->collectionTimeText(), QDateTime(QDate(2015, 6, 4), QTime(0, 0)).toString(Qt::TextDate));

        // A bar keeps the mouse until it has left for the scene.
        SceneEvents::mouse(*renderer, QEvent::MouseMove, QPoint(viewWidth / 2, viewHeight / 2), Qt::NoButton);
        const QPoint bottom(viewWidth / 2, viewHeight - renderer->photos().bars().bar(0)->height() / 4);
        SceneEvents::mouse(*renderer, QEvent::MouseMove, bottom, Qt::NoButton);
        QCOMPARE(renderer->photos().activeCollection(), 0);
        QCOMPARE(renderer->overlays().minimapWidget()->positions().size(), std::size_t(3));
        QCOMPARE(renderer->navigator().neighbours().size(), std::size_t(3));
    }

    // The filter of the collection switched to keeps the slider's moment.
    void theTimeFilterFollowsTheCollection()
    {
        renderer->setTimeFilterPosition(0);
        QVERIFY(renderer->timeFilterActive());
        QCOMPARE(renderer->filter().brightPhotos(), std::vector<int>{0});
        QCOMPARE(renderer->filter().dimmedCollection(), 0);
        SceneEvents::mouse(*renderer, QEvent::MouseMove, topBarPoint(*renderer), Qt::NoButton);
        QCOMPARE(renderer->filter().dimmedCollection(), 1);
        QCOMPARE(renderer->filter().brightPhotos(), std::vector<int>{0});
        QCOMPARE(renderer->filter().timeFilter()->currentTime().date(), QDate(2015, 6, 1));
    }

    // F7 right after a load shows the photographs of the slider's moment (the
    // latest date): all of them, not none.
    void timeFilterKeyAfterALoadShowsTheLatestMoment()
    {
        keyRelease(*renderer, Qt::Key_F7, false);
        QVERIFY(renderer->timeFilterActive());
        QCOMPARE(renderer->filter().brightPhotos(), (std::vector<int>{0, 1, 2}));
    }

    // The photo view forces the full image of the photograph it shows: the
    // top collection's is numbered after the bottom's three.
    void photoViewForcesTheShownPhotograph_data()
    {
        QTest::addColumn<bool>("top");
        QTest::newRow("bottom") << false;
        QTest::newRow("top") << true;
    }
    void photoViewForcesTheShownPhotograph()
    {
        QFETCH(bool, top);
        if (top)
            SceneEvents::mouse(*renderer, QEvent::MouseMove, topBarPoint(*renderer), Qt::NoButton);
        QVERIFY(SceneEvents::glideToTheEnd(*renderer));
        const ImageCollectionRenderer *photos = renderer->photos().activeRenderer();
        QVERIFY(photos->current() >= 0);
        // A double-click on the current photograph opens the photo view.
        SceneEvents::mouse(*renderer, QEvent::MouseMove, QPoint(viewWidth / 2, viewHeight / 2), Qt::NoButton);
        QTRY_COMPARE(renderer->photos().activeRenderer()->highlighted(), -2);
        SceneEvents::mouse(*renderer, QEvent::MouseButtonDblClick, QPoint(viewWidth / 2, viewHeight / 2),
                           Qt::LeftButton);
        QCOMPARE(renderer->navigator().viewState(), ViewState::PhotoZoom2);
        renderer->updateCamera();
        QCOMPARE(renderer->photos().cacheController()->forcedImageId(), photos->current() + (top ? 3 : 0));
    }

    // A held key repeats: a switch or a reload acts once, for the press.
    void heldToggleKeysActOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("R reloads") << int(Qt::Key_R);
        QTest::newRow("F3 reloads with the model") << int(Qt::Key_F3);
        QTest::newRow("T shows the bars") << int(Qt::Key_T);
        QTest::newRow("M shows the minimap") << int(Qt::Key_M);
    }
    void heldToggleKeysActOnce()
    {
        QFETCH(int, key);
        QSignalSpy reloads(renderer.get(), &scene_renderer::stop);
        const bool thumbnails = renderer->showThumbnails();
        const bool minimapShown = renderer->overlays().minimapWidget()->isVisible();
        const bool cameraMode = renderer->overlays().minimapWidget()->cameraMode();
        for (int i = 0; i < 3; ++i)
            keyRelease(*renderer, key, true);
        QCOMPARE(reloads.count(), 0);
        QCOMPARE(renderer->showThumbnails(), thumbnails);
        QCOMPARE(renderer->overlays().minimapWidget()->isVisible(), minimapShown);
        QCOMPARE(renderer->overlays().minimapWidget()->cameraMode(), cameraMode);
        keyRelease(*renderer, key, false);
        const bool changed = reloads.count() > 0 || renderer->showThumbnails() != thumbnails ||
                             renderer->overlays().minimapWidget()->isVisible() != minimapShown;
        QVERIFY(changed);
    }

    // A view at rest draws no frame by itself: every request that moves the
    // camera asks for one.
    void movesAskedAtRestAskForAFrame_data()
    {
        QTest::addColumn<int>("request");
        QTest::newRow("go to a photograph") << 0;
        QTest::newRow("go to a position") << 1;
        QTest::newRow("go to a camera") << 2;
        QTest::newRow("the minimap's choice") << 3;
        QTest::newRow("a bar's choice") << 4;
    }
    void movesAskedAtRestAskForAFrame()
    {
        QFETCH(int, request);
        QVERIFY(SceneEvents::glideToTheEnd(*renderer));
        keyRelease(*renderer, Qt::Key_I, false);
        QVERIFY(renderer->navigator().animatedMoves());
        QSignalSpy frames(renderer.get(), &scene_renderer::redraw);
        const korm::Shotf before = renderer->navigator().camera();
        const ImageCollectionRenderer *photos = renderer->photos().activeRenderer();
        const int other = photos->current() == 2 ? 0 : 2;
        switch (request) {
        case 0:
            renderer->go_to_id(other);
            break;
        case 1:
            renderer->go_to(other == 2 ? QStringLiteral("8.000555 39") : QStringLiteral("8 39"));
            break;
        case 2:
            renderer->go_to_camera(photos->shot(other));
            break;
        case 3:
            emit renderer->overlays().minimapWidget()->nearest_shot(other);
            break;
        default:
            emit renderer->photos().bars().bar(0)->currentChanged(other);
            break;
        }
        QVERIFY(frames.count() > 0);
        QVERIFY(renderer->navigator().moving());
        QTRY_VERIFY_WITH_TIMEOUT((renderer->updateCamera(), renderer->navigator().camera() != before), 5000);
    }

private:
    QTemporaryDir folder;
    std::unique_ptr<scene_renderer> renderer;
    std::unique_ptr<SceneView> view;
};

TORVEX_REGISTER_TEST(TestTwoCollections);
#include "tst_TwoCollections.moc"
