// The thumbnail bars in the scene renderer: what a load sets them up with and
// wires them to, and the mouse, wheel and key input routed to them. The
// bottom bar holds two collections, the first with its shot ids reversed and
// a shot that cannot be projected; the top bar holds a third collection.
#include "SceneDataset.h"
#include "SceneView.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <photos/collection/ImageCollectionRenderer.h>
#include <photos/images/ImageToken.h>
#include <photos/bars/ThumbnailBar.h>
#include <scene/scene_renderer.h>
#include <scene/touch_camera_controller.h>
#include <shell/GlobalOptions.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int viewWidth = SceneView::width;
constexpr int viewHeight = SceneView::height;
constexpr float heightShare = 0.25f;
const QStringList threeDays{QStringLiteral("2010:01:01 00:00:00"), QStringLiteral("2010:01:02 00:00:00"),
                            QStringLiteral("2010:01:03 00:00:00")};

// Shots 0 1 2 with ids 2 1 0, shot 1 not projectable.
QByteArray reversedCollection()
{
    QByteArray text = SceneDataset::collection(false, threeDays);
    text.replace(R"(shot id="0")", R"(shot id="x")");
    text.replace(R"(shot id="2")", R"(shot id="0")");
    text.replace(R"(shot id="x")", R"(shot id="2")");
    text.replace(R"(thumbnail="./t1.jpg" projectable="true")", R"(thumbnail="./t1.jpg" projectable="false")");
    return text;
}

// Positions in event coordinates (y from the top).
void mouse(scene_renderer &renderer, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButton(int(buttons));
    QMouseEvent event(type, at, at, button, buttons, Qt::NoModifier);
    if (type == QEvent::MouseButtonPress)
        renderer.mousePress(&event);
    else if (type == QEvent::MouseMove)
        renderer.mouseMove(&event);
    else
        renderer.mouseRelease(&event);
}

void click(scene_renderer &renderer, QPoint at)
{
    mouse(renderer, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(renderer, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

// Where a photograph's thumbnail shows, in event coordinates.
QPoint eventPoint(const ThumbnailBar &bar, int photo, bool top)
{
    const ThumbnailRect &r = bar.thumbnail(photo)->rect;
    const int fromEdge = qRound((r.y + 1) / 2 * bar.height());
    return QPoint(qRound((r.x + 1) / 2 * viewWidth), top ? fromEdge : viewHeight - fromEdge);
}

// Frames' bar steps until both bars rest.
void settle(scene_renderer &renderer)
{
    for (int i = 0; i < 2000; ++i) {
        renderer.updateBarsAnimating();
        if (!renderer.needsRepaint())
            return;
    }
}

}

class TestSceneBars : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(SceneDataset::writePly(folder.filePath("quad.ply"), {{1, 0, QColor(Qt::red)}}));
        const QByteArray collections = reversedCollection() + SceneDataset::collection(false, threeDays.mid(0, 2)) +
                                       SceneDataset::collection(true, threeDays.mid(0, 2));
        QVERIFY(TestFiles::writeFile(folder.filePath("set.qdx"),
                                     SceneDataset::index(QStringLiteral("./quad.ply"), 5, collections)));
    }

    void init()
    {
        GlobalOptions::barHeights = {heightShare, heightShare};
        renderer = std::make_unique<scene_renderer>();
        view = std::make_unique<SceneView>(*renderer);
        view->frame();
        renderer->open(folder.filePath("set.qdx"));
        QVERIFY(renderer->photos().bars().bar(0) && renderer->photos().bars().bar(1));
        settle(*renderer);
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

    // The bottom bar's thumbnails are the bottom renderer's photographs,
    // shown by shot id, collection after collection: photographs 1 and 0 of
    // the reversed collection, then 2 and 3, grouped by their sems, those of
    // the second collection after the first's two photographs. Each one shows
    // its own token's texture and shape.
    void barsShowTheRenderersPhotographs()
    {
        const ThumbnailBar &bottom = *renderer->photos().bars().bar(0);
        const ImageCollectionRenderer &photos = *renderer->photos().renderer(0);
        QCOMPARE(photos.photoCount(), 4);
        QCOMPARE(bottom.strip().size(), 4);
        const int shown[] = {1, 0, 2, 3};
        const int sems[] = {2, 0, 2, 3};
        for (int p = 0; p < 4; ++p) {
            QCOMPARE(bottom.strip().photoAt(p), shown[p]);
            QCOMPARE(bottom.strip().at(p).sem, sems[p]);
        }
        QCOMPARE(bottom.height(), int(heightShare * viewHeight));
        QCOMPARE(renderer->photos().bars().bar(1)->strip().size(), renderer->photos().renderer(1)->photoCount());
        // Each thumbnail shows its own photograph's thumbnail picture.
        for (int photo = 0; photo < 4; ++photo)
            QCOMPARE(bottom.thumbnail(photo)->shownPicture(), photos.thumbnailToken(photo));
    }

    // The bar follows the renderer's current photograph, and a click chooses
    // the photograph clicked: the renderer makes it active and the camera
    // moves onto it, also for the second collection on the bar.
    void clickChoosesThePhotographClicked()
    {
        ImageCollectionRenderer &photos = *renderer->photos().renderer(0);
        ThumbnailBar &bottom = *renderer->photos().bars().bar(0);
        QCOMPARE(bottom.current(), photos.current());
        key(Qt::Key_I); // jump, do not animate
        QVERIFY(!renderer->navigator().animatedMoves());
        for (int photo : {3, 0}) {
            settle(*renderer);
            click(*renderer, eventPoint(bottom, photo, false));
            QCOMPARE(renderer->input().target(), InputTarget::BottomBar);
            QCOMPARE(photos.active(), photo);
            QCOMPARE(renderer->navigator().viewState(), ViewState::MovePending);
            renderer->updateCamera();
            QCOMPARE(renderer->navigator().cameraController()->current().viewpoint, photos.shot(photo).viewpoint);
            renderer->updateCamera();
            QCOMPARE(bottom.current(), photo);
        }
    }

    // A move over a bar gives it the input and its collection the navigation,
    // and keeps its height for the next session; elsewhere, and while the bars
    // are hidden, the scene has it.
    void movesChooseTheBar()
    {
        ThumbnailBar &top = *renderer->photos().bars().bar(1);
        const ImageCollectionRenderer &topPhotos = *renderer->photos().renderer(1);
        const int topCurrent = topPhotos.current();
        mouse(*renderer, QEvent::MouseMove, eventPoint(top, topCurrent, true), Qt::NoButton);
        QCOMPARE(renderer->input().target(), InputTarget::TopBar);
        QCOMPARE(renderer->photos().activeCollection(), 1);
        QCOMPARE(topPhotos.active(), topCurrent);
        QCOMPARE(top.emphasized(), topCurrent);

        mouse(*renderer, QEvent::MouseMove, QPoint(viewWidth / 2, viewHeight / 2), Qt::NoButton);
        QCOMPARE(renderer->input().target(), InputTarget::Scene);
        QCOMPARE(top.emphasized(), -1);

        ThumbnailBar &bottom = *renderer->photos().bars().bar(0);
        GlobalOptions::barHeights = {0, 0};
        mouse(*renderer, QEvent::MouseMove, eventPoint(bottom, bottom.current(), false), Qt::NoButton);
        QCOMPARE(renderer->input().target(), InputTarget::BottomBar);
        QCOMPARE(renderer->photos().activeCollection(), 0);
        QCOMPARE(GlobalOptions::barHeights[0], heightShare);

        // Hidden bars (key T) leave the mouse to the scene.
        key(Qt::Key_T);
        QVERIFY(!renderer->showThumbnails());
        mouse(*renderer, QEvent::MouseMove, eventPoint(top, topCurrent, true), Qt::NoButton);
        QCOMPARE(renderer->input().target(), InputTarget::Scene);
        mouse(*renderer, QEvent::MouseButtonPress, eventPoint(bottom, bottom.current(), false), Qt::LeftButton);
        QCOMPARE(renderer->input().target(), InputTarget::Scene);
    }

    // Dragging the bottom bar's inner edge up resizes it, and the new height
    // is kept; a resized view sizes the bars with it.
    void resizingTheBar()
    {
        const ThumbnailBar &bottom = *renderer->photos().bars().bar(0);
        const int edge = viewHeight - bottom.height() + 2;
        const QPoint band(viewWidth - 8, edge);
        mouse(*renderer, QEvent::MouseMove, band, Qt::NoButton);
        QVERIFY(bottom.overResizeBand());
        mouse(*renderer, QEvent::MouseButtonPress, band, Qt::LeftButton);
        mouse(*renderer, QEvent::MouseMove, band - QPoint(0, 12), Qt::LeftButton);
        QCOMPARE(bottom.height(), 42);
        QCOMPARE(GlobalOptions::barHeights[0], 42.0f / viewHeight);
        mouse(*renderer, QEvent::MouseButtonRelease, band - QPoint(0, 12), Qt::LeftButton);

        renderer->resize(2 * viewWidth, 2 * viewHeight);
        QCOMPARE(bottom.height(), 84);
        QCOMPARE(renderer->photos().bars().bar(1)->height(), int(heightShare * 2 * viewHeight));
        QCOMPARE(bottom.strip().layout().width, 2u * viewWidth);
    }

    // The wheel and the keys plus and minus step the bar that has the input;
    // a press on a bar takes the view out of a pending move.
    void wheelAndKeysStepTheBar()
    {
        ThumbnailBar &bottom = *renderer->photos().bars().bar(0);
        const ImageCollectionRenderer &photos = *renderer->photos().renderer(0);
        bottom.setCurrent(2);
        settle(*renderer);
        const QPoint onBar = eventPoint(bottom, 2, false);
        mouse(*renderer, QEvent::MouseMove, onBar, Qt::NoButton);
        QWheelEvent up(onBar, onBar, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        renderer->wheel(&up);
        QCOMPARE(bottom.current(), 3);
        QCOMPARE(photos.active(), 3);
        QCOMPARE(renderer->navigator().viewState(), ViewState::MovePending);
        mouse(*renderer, QEvent::MouseButtonPress, onBar, Qt::LeftButton);
        QCOMPARE(renderer->navigator().viewState(), ViewState::Scene);
        mouse(*renderer, QEvent::MouseButtonRelease, onBar, Qt::LeftButton);

        QCOMPARE(bottom.current(), 2);

        // Steps go along the strip, which shows photographs 1 0 2 3.
        const ThumbnailStrip &strip = bottom.strip();
        QWheelEvent back(onBar, onBar, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                         false);
        renderer->wheel(&back);
        QCOMPARE(strip.current(), 1);
        QCOMPARE(photos.active(), 0);
        key(Qt::Key_Minus, QEvent::KeyPress);
        QCOMPARE(strip.current(), 0);
        QCOMPARE(photos.active(), 1);
        key(Qt::Key_Plus, QEvent::KeyPress);
        QCOMPARE(strip.current(), 1);

        // In the scene the keys are not the bar's.
        mouse(*renderer, QEvent::MouseMove, QPoint(viewWidth / 2, viewHeight / 2), Qt::NoButton);
        key(Qt::Key_Plus, QEvent::KeyPress);
        QCOMPARE(strip.current(), 1);
    }

private:
    void key(int code, QEvent::Type type = QEvent::KeyRelease)
    {
        QKeyEvent event(type, code, Qt::NoModifier);
        if (type == QEvent::KeyPress)
            renderer->keyPress(&event);
        else
            renderer->keyRelease(&event);
    }

    QTemporaryDir folder;
    std::unique_ptr<scene_renderer> renderer;
    std::unique_ptr<SceneView> view;
};

TORVEX_REGISTER_TEST(TestSceneBars);
#include "tst_SceneBars.moc"
