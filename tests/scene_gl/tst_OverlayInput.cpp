// The minimap and the navigation pad in the scene renderer: presses on them
// are theirs, a drag on the minimap chooses the photograph to go to, the
// pad's ways reach the renderer, and the keys M, F3, F5 and F6.
#include "SceneDataset.h"
#include "SceneEvents.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <photos/collection/ImageCollectionRenderer.h>
#include <photos/overlays/minimap.h>
#include <photos/overlays/slider.h>
#include <scene/scene_renderer.h>
#include <scene/touch_camera_controller.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

using SceneEvents::key;
using SceneEvents::mouse;

constexpr int viewWidth = 160;
constexpr int viewHeight = 120;
constexpr int photoCount = 5;

// The event position (y from the top) over a metric place on the minimap.
QPoint eventPointOf(const minimap &map, double x, double y)
{
    const korm::Box3d &e = map.extent();
    const ViewRect r = map.rect();
    const int fromBottom = r.y + int(std::lround((y - e.min.y) / (e.max.y - e.min.y) * r.height));
    return QPoint(r.x + int(std::lround((x - e.min.x) / (e.max.x - e.min.x) * r.width)), viewHeight - fromBottom);
}

// The event position of the middle of a rectangle of view pixels.
QPoint eventCentreOf(const ViewRect &r)
{
    return QPoint(r.x + r.width / 2, viewHeight - (r.y + r.height / 2));
}

}

class TestOverlayInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(SceneDataset::writePly(folder.filePath("quad.ply"), {{1, 0, QColor(Qt::red)}}));
        QStringList times;
        for (int i = 0; i < photoCount; ++i)
            times << QStringLiteral("2025:06:02 10:0%1:00").arg(i);
        QVERIFY(TestFiles::writeFile(folder.filePath("set.qdx"),
                                     SceneDataset::index("./quad.ply", 5, SceneDataset::collection(false, times))));
    }

    void init()
    {
        renderer = std::make_unique<scene_renderer>();
        renderer->init(viewWidth, viewHeight, nullptr);
        QTest::ignoreMessage(QtDebugMsg, "minimap: loading default");
        renderer->open(folder.filePath("set.qdx"));
        QVERIFY(renderer->photos().activeRenderer());
        QCOMPARE(renderer->photos().activeRenderer()->photoCount(), photoCount);
        QVERIFY(renderer->overlays().minimapWidget()->isVisible());
        QVERIFY(renderer->overlays().navigationSlider()->isVisible());
    }

    // The load leaves a move to the first photograph pending; a press on an
    // overlay takes the mouse there and ends the move, one on the scene does not.
    void pressGoesToTheOverlays_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("viewState");
        QTest::newRow("minimap") << 3 << 0;
        QTest::newRow("navigation pad") << 4 << 0;
        QTest::newRow("scene") << 2 << 1;
    }
    void pressGoesToTheOverlays()
    {
        QFETCH(int, target);
        QFETCH(int, viewState);
        QCOMPARE(renderer->navigator().viewState(), ViewState::MovePending);
        const QPoint at = target == 3   ? eventCentreOf(renderer->overlays().minimapWidget()->rect())
                          : target == 4 ? eventCentreOf(renderer->overlays().navigationSlider()->rect())
                                        : QPoint(viewWidth / 2, viewHeight / 2);
        mouse(*renderer, QEvent::MouseButtonPress, at, Qt::LeftButton);
        QCOMPARE(int(renderer->input().target()), target);
        QCOMPARE(int(renderer->navigator().viewState()), viewState);
        QCOMPARE(renderer->overlays().minimapWidget()->isPressed(), target == 3);
        QCOMPARE(renderer->overlays().navigationSlider()->isPressed(), target == 4);
    }

    // Dragging onto a photograph's dot shows it as the one under the mouse
    // and sends the camera there.
    void dragOnTheMinimapGoesToAPhotograph()
    {
        key(*renderer, QEvent::KeyRelease, Qt::Key_I);
        renderer->updateCamera();
        QCOMPARE(renderer->navigator().viewState(), ViewState::Scene);
        QSignalSpy pointing(renderer.get(), &scene_renderer::setCursorPointingHand);
        const minimap &map = *renderer->overlays().minimapWidget();
        const QPoint dot = eventPointOf(map, 3, 0);
        mouse(*renderer, QEvent::MouseButtonPress, eventCentreOf(map.rect()), Qt::LeftButton);
        mouse(*renderer, QEvent::MouseMove, dot, Qt::LeftButton);
        QCOMPARE(renderer->input().target(), InputTarget::Minimap);
        QCOMPARE(renderer->navigator().viewState(), ViewState::MovePending);
        QCOMPARE(renderer->photos().activeRenderer()->active(), 3);
        QCOMPARE(renderer->photos().activeRenderer()->highlighted(), 3);
        QCOMPARE(pointing.count(), 1);
        mouse(*renderer, QEvent::MouseButtonRelease, dot, Qt::LeftButton);
        QVERIFY(!map.isPressed());
        renderer->updateCamera();
        QVERIFY(renderer->navigator().cameraController()->current().viewpoint == korm::Point3f(3, 0, 10));
    }

    // Every way the pressed pad sends, and its release, reach the renderer,
    // which tells the collection renderers where the camera is.
    void padReachesTheRenderer()
    {
        QSignalSpy ways(renderer->overlays().navigationSlider(), &slider::key_pressed);
        QSignalSpy cameras(renderer.get(), &scene_renderer::currCameraChanged);
        const QPoint centre = eventCentreOf(renderer->overlays().navigationSlider()->rect());
        mouse(*renderer, QEvent::MouseButtonPress, centre, Qt::LeftButton);
        mouse(*renderer, QEvent::MouseMove, centre, Qt::LeftButton);
        QCOMPARE(renderer->input().target(), InputTarget::NavigationSlider);
        mouse(*renderer, QEvent::MouseButtonRelease, centre, Qt::LeftButton);
        QList<int> sent;
        for (const QList<QVariant> &way : ways)
            sent << way.at(0).toInt();
        QCOMPARE(sent, QList<int>({1, 2, 3, 4, 0}));
        QCOMPARE(cameras.count(), 5);
    }

    void doubleClickInTheZoomCorner()
    {
        const ViewRect r = renderer->overlays().minimapWidget()->rect();
        const QPoint corner(r.x + 1, viewHeight - (r.y + 1));
        mouse(*renderer, QEvent::MouseButtonPress, corner, Qt::LeftButton);
        mouse(*renderer, QEvent::MouseButtonRelease, corner, Qt::LeftButton);
        mouse(*renderer, QEvent::MouseButtonDblClick, corner, Qt::LeftButton);
        QCOMPARE(renderer->overlays().minimapWidget()->zoom(), 1.5);
    }

    // M hides the minimap, whose corner then belongs to the scene.
    void minimapKey()
    {
        const QPoint centre = eventCentreOf(renderer->overlays().minimapWidget()->rect());
        key(*renderer, QEvent::KeyRelease, Qt::Key_M);
        QVERIFY(!renderer->overlays().minimapWidget()->isVisible());
        mouse(*renderer, QEvent::MouseButtonPress, centre, Qt::LeftButton);
        QCOMPARE(renderer->input().target(), InputTarget::Scene);
        key(*renderer, QEvent::KeyRelease, Qt::Key_M);
        QVERIFY(renderer->overlays().minimapWidget()->isVisible());
    }

    // F5 puts both overlays at the bottom of the view, F6 back at the top.
    void anchorKeys()
    {
        key(*renderer, QEvent::KeyRelease, Qt::Key_F5);
        QCOMPARE(renderer->overlays().minimapWidget()->rect().toQRect(), QRect(0, 0, 40, 40));
        QCOMPARE(renderer->overlays().navigationSlider()->rect().toQRect(), QRect(120, 0, 40, 30));
        key(*renderer, QEvent::KeyRelease, Qt::Key_F6);
        QCOMPARE(renderer->overlays().minimapWidget()->rect().toQRect(), QRect(0, 80, 40, 40));
        QCOMPARE(renderer->overlays().navigationSlider()->rect().toQRect(), QRect(120, 90, 40, 30));
    }

    // F3 switches the minimap to GPS places and reloads the dataset.
    void cameraModeKey()
    {
        QSignalSpy loaded(renderer.get(), &scene_renderer::loaded);
        QTest::ignoreMessage(QtDebugMsg, "minimap: loading default");
        key(*renderer, QEvent::KeyRelease, Qt::Key_F3);
        QVERIFY(!renderer->overlays().minimapWidget()->cameraMode());
        QCOMPARE(loaded.count(), 1);
        // Shot i's texts put it i seconds of arc east of 8 degrees, on the 39th parallel.
        const korm::Point3d first = renderer->overlays().minimapWidget()->positions()[1].position;
        const korm::Point3d second = renderer->overlays().minimapWidget()->positions()[2].position;
        QVERIFY(std::abs(second.x - first.x - 30.922080775909325) < 1e-6);
    }

private:
    QTemporaryDir folder;
    std::unique_ptr<scene_renderer> renderer;
};

TORVEX_REGISTER_TEST(TestOverlayInput);
#include "tst_OverlayInput.moc"
