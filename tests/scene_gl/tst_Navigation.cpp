// Moving between photographs with a real GL view: the hover pick, click to
// go, the photo view and its pan, the arrow keys and the glide. Also run with
// a device-pixel ratio of 2.
#include "SceneDataset.h"
#include "SceneEvents.h"
#include "SceneView.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <photos/collection/ImageCollectionRenderer.h>
#include <photos/cache/PCController.h>
#include <scene/touch_camera_controller.h>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Narrow photographs (a tenth of the view's angle) with their frames on the
// plane z = 5, seen from photograph 0 at (0, 0, 10):
// 0 in the middle, 1 to the right, 2 to the left and above, 3 below and
// behind the model's square (its frame is at z = -5), so never under the mouse.
const QList<SceneDataset::Photo> photos{
    {0, 0, 10, 350, 5}, {1.5f, 0, 10, 350, 5}, {-1.5f, 0.8f, 10, 350, 5}, {0, -1.2f, 10, 350, 15}};

// Where the centres of the frames fall in event coordinates (y from the top).
const QPoint photo0(80, 60);
const QPoint photo1(120, 60);
const QPoint photo2(40, 38);
const QPoint photo3(80, 71);

using SceneEvents::key;
using SceneEvents::mouse;

void click(scene_renderer &renderer, QPoint at)
{
    mouse(renderer, QEvent::MouseMove, at, Qt::NoButton);
    mouse(renderer, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(renderer, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

}

class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(SceneDataset::writePly(folder.filePath("quad.ply"), {{1, 0, QColor(Qt::red)}}));
        QVERIFY(TestFiles::writeFile(folder.filePath("set.qdx"),
                                     SceneDataset::index("./quad.ply", 10, SceneDataset::photoCollection(photos))));
    }

    // The camera sits on photograph 0; jumps unless a test glides. The
    // minimap is hidden: in so small a view it would cover photograph 2.
    void init()
    {
        renderer = std::make_unique<scene_renderer>();
        view = std::make_unique<SceneView>(*renderer);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        renderer->open(folder.filePath("set.qdx"));
        QVERIFY(renderer->photos().activeRenderer());
        key(*renderer, QEvent::KeyRelease, Qt::Key_I);
        key(*renderer, QEvent::KeyRelease, Qt::Key_M);
        view->frame();
        QVERIFY(renderer->navigator().cameraController()->current() == shot(0));
        QCOMPARE(renderer->photos().activeRenderer()->current(), 0);
    }

    void cleanup()
    {
        view.reset();
        renderer.reset();
    }

    // The frame under the mouse, read back from the view's framebuffer in
    // device pixels; the current photograph is -2, nothing -1.
    void hoverPick_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("highlighted");
        QTest::newRow("current photograph") << photo0 << -2;
        QTest::newRow("photograph to the right") << photo1 << 1;
        QTest::newRow("photograph above left") << photo2 << 2;
        QTest::newRow("frame behind the model") << photo3 << -1;
        QTest::newRow("empty space") << QPoint(80, 105) << -1;
        QTest::newRow("corner") << QPoint(2, 2) << -1;
    }
    void hoverPick()
    {
        QFETCH(QPoint, at);
        QFETCH(int, highlighted);
        mouse(*renderer, QEvent::MouseMove, photo1 + QPoint(0, 2), Qt::NoButton);
        QCOMPARE(renderer->photos().activeRenderer()->highlighted(), 1);
        mouse(*renderer, QEvent::MouseMove, at, Qt::NoButton);
        QCOMPARE(renderer->photos().activeRenderer()->highlighted(), highlighted);
        // The next frame paints over the picking colours.
        const QImage frame = view->frame();
        const QColor middle = frame.pixelColor(frame.width() / 2, frame.height() / 2);
        QVERIFY2(middle.red() > 200 && middle.green() > 200, qPrintable(middle.name()));
    }

    // A click goes to the photograph under the mouse; a drag only looks around.
    void clickGoesDragLooks()
    {
        click(*renderer, photo1);
        view->frame();
        QVERIFY(renderer->navigator().cameraController()->current() == shot(1));
        QCOMPARE(renderer->photos().activeRenderer()->current(), 1);

        mouse(*renderer, QEvent::MouseMove, photo2, Qt::NoButton);
        mouse(*renderer, QEvent::MouseButtonPress, photo2, Qt::LeftButton);
        mouse(*renderer, QEvent::MouseMove, photo2 + QPoint(20, 0), Qt::LeftButton);
        mouse(*renderer, QEvent::MouseButtonRelease, photo2 + QPoint(20, 0), Qt::NoButton);
        view->frame();
        const korm::Shotf looked = renderer->navigator().cameraController()->current();
        QCOMPARE(looked.viewpoint, shot(1).viewpoint);
        QVERIFY(looked.rotation != shot(1).rotation);
        QCOMPARE(renderer->navigator().viewState(), ViewState::Scene);
    }

    // Three double-clicks on the current photograph: zoom 2, zoom 4, scene;
    // the pan stays within half the view at zoom 2, three quarters at zoom 4,
    // and is reset on the way back.
    void photoView()
    {
        mouse(*renderer, QEvent::MouseMove, photo0, Qt::NoButton);
        mouse(*renderer, QEvent::MouseButtonDblClick, photo0, Qt::LeftButton);
        QCOMPARE(renderer->navigator().viewState(), ViewState::PhotoZoom2);
        const QImage zoomed = view->frame();
        const QColor middle = zoomed.pixelColor(zoomed.width() / 2, zoomed.height() / 2);
        QVERIFY2(middle.red() > 200 && middle.green() > 200 && middle.blue() > 200, qPrintable(middle.name()));

        const auto dragRight = [this](int pixels) {
            mouse(*renderer, QEvent::MouseButtonPress, QPoint(40, 60), Qt::LeftButton);
            mouse(*renderer, QEvent::MouseMove, QPoint(40 + pixels, 60), Qt::LeftButton);
            mouse(*renderer, QEvent::MouseButtonRelease, QPoint(40 + pixels, 60), Qt::NoButton);
            view->frame();
        };
        dragRight(20);
        QCOMPARE(renderer->navigator().panX(), 0.25f);
        dragRight(20);
        QCOMPARE(renderer->navigator().panX(), 0.25f);
        QCOMPARE(renderer->navigator().viewState(), ViewState::PhotoZoom2);

        mouse(*renderer, QEvent::MouseButtonDblClick, photo0, Qt::LeftButton);
        QCOMPARE(renderer->navigator().viewState(), ViewState::PhotoZoom4);
        dragRight(20);
        QCOMPARE(renderer->navigator().panX(), 0.5f);
        mouse(*renderer, QEvent::MouseButtonDblClick, photo0, Qt::LeftButton);
        QCOMPARE(renderer->navigator().viewState(), ViewState::Scene);
        QCOMPARE(renderer->navigator().panX(), 0.0f);
        QCOMPARE(renderer->navigator().panY(), 0.0f);
        view->frame();
        QVERIFY(renderer->navigator().cameraController()->current() == shot(0));
    }

    // A double-click on another photograph makes it current and goes there.
    void doubleClickOnAnother()
    {
        mouse(*renderer, QEvent::MouseMove, photo2, Qt::NoButton);
        mouse(*renderer, QEvent::MouseButtonDblClick, photo2, Qt::LeftButton);
        QCOMPARE(renderer->photos().activeRenderer()->active(), 2);
        view->frame();
        QVERIFY(renderer->navigator().cameraController()->current() == shot(2));
        QCOMPARE(renderer->navigator().viewState(), ViewState::Scene);
    }

    // Right of 0 is 1, below it 3; nothing lies right of 1.
    void arrowKeys()
    {
        key(*renderer, QEvent::KeyRelease, Qt::Key_Right);
        view->frame();
        QVERIFY(renderer->navigator().cameraController()->current() == shot(1));
        key(*renderer, QEvent::KeyRelease, Qt::Key_Right);
        QCOMPARE(renderer->navigator().viewState(), ViewState::Scene);
        view->frame();
        QVERIFY(renderer->navigator().cameraController()->current() == shot(1));
        key(*renderer, QEvent::KeyRelease, Qt::Key_Down);
        view->frame();
        QVERIFY(renderer->navigator().cameraController()->current() == shot(3));
    }

    // P pauses the photo caches and resumes them, with keyboard navigation on.
    void pauseKey()
    {
        PCController *caches = renderer->photos().cacheController();
        QVERIFY(caches && !caches->isPaused());
        key(*renderer, QEvent::KeyPress, Qt::Key_P);
        QVERIFY(!caches->isPaused());
        key(*renderer, QEvent::KeyRelease, Qt::Key_F8);
        key(*renderer, QEvent::KeyPress, Qt::Key_P);
        QVERIFY(caches->isPaused());
        key(*renderer, QEvent::KeyPress, Qt::Key_P);
        QVERIFY(!caches->isPaused());
    }

    // The glide: frames on the way differ from where it started and where it
    // ends, it takes at least the shortest glide's time, repaints until it is
    // over and ends on the destination camera exactly.
    void glide()
    {
        key(*renderer, QEvent::KeyRelease, Qt::Key_I);
        QVERIFY(renderer->navigator().animatedMoves());
        const QImage start = view->frame();
        QElapsedTimer clock;
        clock.start();
        click(*renderer, photo1);
        QList<QImage> frames;
        while (!(renderer->navigator().cameraController()->current() == shot(1)) && clock.elapsed() < 20000) {
            QVERIFY(renderer->needsRepaint());
            frames << view->frame();
        }
        QVERIFY(renderer->navigator().cameraController()->current() == shot(1));
        QVERIFY(clock.elapsed() >= qint64(1000 * CameraGlide::shortestSeconds));
        const QImage end = view->frame();
        QVERIFY(frames.size() >= 2);
        QCOMPARE(frames.last(), end);
        const bool between = std::any_of(frames.begin(), frames.end() - 1,
                                         [&](const QImage &frame) { return frame != start && frame != end; });
        QVERIFY(between);
        QVERIFY(!renderer->navigator().cameraController()->animating());
    }

private:
    korm::Shotf shot(int i) const { return renderer->photos().activeRenderer()->shot(i); }

    QTemporaryDir folder;
    std::unique_ptr<scene_renderer> renderer;
    std::unique_ptr<SceneView> view;
};

TORVEX_REGISTER_TEST(TestNavigation);
#include "tst_Navigation.moc"
