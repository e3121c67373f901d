// Mouse, wheel and key input on the scene: drags turn the navigation camera at
// the next frame, keyboard navigation moves it only once switched on, and the
// key toggles flip their flags.
#include "SceneDataset.h"
#include "SceneEvents.h"
#include "SceneView.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <scene/touch_camera_controller.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVector3D>

#include <cmath>

namespace {

// The renderer is given this size directly in init(), as these tests open no view. Positions near
// the edges are derived from it.
constexpr int viewWidth = SceneView::width;
constexpr int viewHeight = SceneView::height;

// The direction the camera looks along, in world coordinates.
QVector3D forward(const korm::Shotf &camera)
{
    // Row 2 of the rotation is the camera's backward axis, so its negation is the viewing
    // direction. Without any rotation this gives (0, 0, -1).
    return -QVector3D(camera.rotation(2, 0), camera.rotation(2, 1), camera.rotation(2, 2));
}

QVector3D position(const korm::Shotf &camera)
{
    return QVector3D(camera.viewpoint.x, camera.viewpoint.y, camera.viewpoint.z);
}

using SceneEvents::key;
using SceneEvents::mouse;
using SceneEvents::wheel;

// Allows for single precision rounding only. A 2 degree turn shifts the direction by about 0.035,
// thousands of times this tolerance, so a missing turn cannot slip through.
bool near(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-5f;
}

}

// No frames are drawn here. Events go straight to the renderer, and updateCamera() stands for the
// step at which a frame would apply them, which lets the tests look at the camera before and after
// it.
class TestSceneInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(SceneDataset::writePly(folder.filePath("quad.ply"), {{1, 0, QColor(Qt::red)}}));
        QVERIFY(TestFiles::writeFile(folder.filePath("set.qdx"), SceneDataset::index("./quad.ply", 5)));
    }

    // Runs before each test and each data row, so toggles, pending drags and camera moves cannot
    // carry over from one row to the next. The dataset files are written once and only read here.
    void init()
    {
        renderer = std::make_unique<scene_renderer>();
        renderer->init(viewWidth, viewHeight, nullptr);
        renderer->open(folder.filePath("set.qdx"));
        // The tests use the controller without checking it. A failure in init() makes Qt Test skip
        // the test function, so a dataset that did not open is reported here.
        QVERIFY(renderer->navigator().cameraController());
    }

    // A left drag turns the camera looking along -z by 0.2 degree per pixel
    // to the side; a purely vertical one tilts by 0.05 degree per pixel.
    void leftDragTurns_data()
    {
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<double>("yaw");
        QTest::addColumn<double>("pitch");
        QTest::newRow("10 pixels right") << QPoint(10, 0) << 2.0 << 0.0;
        QTest::newRow("30 pixels left") << QPoint(-30, 0) << -6.0 << 0.0;
        // Event rows count downwards, so -10 is an upward drag and gives a positive pitch: 10 *
        // 0.05 = 0.5 degree.
        QTest::newRow("10 pixels up") << QPoint(0, -10) << 0.0 << 0.5;
        // As soon as there is a sideways part, the vertical part is left out: the yaw is 10 * 0.2
        // = 2 degrees and the pitch stays 0.
        QTest::newRow("diagonal only turns") << QPoint(10, -10) << 2.0 << 0.0;
    }

    void leftDragTurns()
    {
        QFETCH(QPoint, move);
        QFETCH(double, yaw);
        QFETCH(double, pitch);
        const QPoint from(80, 60);
        // The press sets the position the drag is measured from, so the move that follows counts
        // only its own offset.
        mouse(*renderer, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(*renderer, QEvent::MouseMove, from + move, Qt::LeftButton);
        // The events only store the drag; the camera must not change before updateCamera().
        QCOMPARE(forward(renderer->navigator().cameraController()->current()), QVector3D(0, 0, -1));

        QSignalSpy cameras(renderer.get(), &scene_renderer::currCameraChanged);
        renderer->updateCamera();
        QCOMPARE(cameras.count(), 1);
        const korm::Shotf turned = renderer->navigator().cameraController()->current();
        // Yaw is positive to the right and pitch is positive upwards, both measured from -z. A yaw
        // of 2 degrees gives about (0.0349, 0, -0.9994).
        const double y = yaw * M_PI / 180, p = pitch * M_PI / 180;
        const QVector3D expected(float(std::sin(y) * std::cos(p)), float(std::sin(p)), float(-std::cos(y) * std::cos(p)));
        QVERIFY2(near(forward(turned), expected), qPrintable(QStringLiteral("looks along %1 %2 %3")
                                                                  .arg(forward(turned).x())
                                                                  .arg(forward(turned).y())
                                                                  .arg(forward(turned).z())));
        // A drag turns the camera on the spot, so its position must be exactly the one from the
        // index.
        QCOMPARE(position(turned), QVector3D(0, 0, 5));
        // The signal has to carry the camera after the turn, not the one before it.
        QCOMPARE(cameras.at(0).at(0).value<korm::Shotf>(), turned);

        // The drag is used once.
        renderer->updateCamera();
        QVERIFY(renderer->navigator().cameraController()->current() == turned);
    }

    // The last position is kept 15 pixels inside the view; the next drag
    // measures from there.
    void dragMeasuresFromTheClampedPosition()
    {
        // The minimap and the pad go to the bottom corners, out of the way of
        // the top ones.
        key(*renderer, QEvent::KeyRelease, Qt::Key_F5);
        // Moves without a button also update the last position. It counts rows from the bottom, so
        // row 200 becomes viewHeight - 200, which is below 15 and is raised to 15, as is the
        // column 3.
        mouse(*renderer, QEvent::MouseMove, QPoint(3, 200), Qt::NoButton);
        QCOMPARE(renderer->input().lastMouseX(), 15);
        QCOMPARE(renderer->input().lastMouseY(), 15);
        // The opposite corner: row 0 is viewHeight when counted from the bottom, and both values
        // are lowered to 15 less than the size.
        mouse(*renderer, QEvent::MouseMove, QPoint(viewWidth - 2, 0), Qt::NoButton);
        QCOMPARE(renderer->input().lastMouseX(), viewWidth - 15);
        QCOMPARE(renderer->input().lastMouseY(), viewHeight - 15);
        mouse(*renderer, QEvent::MouseMove, QPoint(3, 60), Qt::NoButton);
        // The last column was kept at 15, so moving to 25 counts as 10 pixels and turns by 2
        // degrees. Measured from the real column 3 it would be 22 pixels and 4.4 degrees.
        mouse(*renderer, QEvent::MouseMove, QPoint(25, 60), Qt::LeftButton);
        renderer->updateCamera();
        const double y = 2 * M_PI / 180;
        QVERIFY(near(forward(renderer->navigator().cameraController()->current()),
                     QVector3D(float(std::sin(y)), 0, float(-std::cos(y)))));
    }

    void pressAndMoveWorkOnTheScene()
    {
        QSignalSpy normal(renderer.get(), &scene_renderer::setCursorNormal);
        mouse(*renderer, QEvent::MouseButtonPress, QPoint(40, 100), Qt::LeftButton);
        QCOMPARE(renderer->input().target(), InputTarget::Scene);
        QCOMPARE(renderer->input().lastMouseX(), 40);
        // The event gives row 100 from the top, while the stored value is measured from the bottom
        // of the view.
        QCOMPARE(renderer->input().lastMouseY(), viewHeight - 100);
        mouse(*renderer, QEvent::MouseMove, QPoint(41, 100), Qt::NoButton);
        mouse(*renderer, QEvent::MouseButtonRelease, QPoint(41, 100), Qt::LeftButton);
        QCOMPARE(normal.count(), 0);
        QCOMPARE(renderer->navigator().viewState(), ViewState::Scene);
    }

    // W, S, A, D, the wheel and right drags move the camera only with
    // keyboard navigation on (F8); step 0.01 per unit of input.
    void keyboardNavigation_data()
    {
        // Holds either a Qt key code or one of the two negative markers that act() understands.
        QTest::addColumn<int>("action");
        QTest::addColumn<QVector3D>("offset");
        QTest::newRow("W") << int(Qt::Key_W) << QVector3D(0, 0, -0.05f);
        QTest::newRow("S") << int(Qt::Key_S) << QVector3D(0, 0, 0.05f);
        QTest::newRow("A") << int(Qt::Key_A) << QVector3D(-0.05f, 0, 0);
        QTest::newRow("D") << int(Qt::Key_D) << QVector3D(0.05f, 0, 0);
        QTest::newRow("wheel") << wheelAction << QVector3D(0, 0.12f, 0);
        // The pointer moves 4 pixels right and 10 up: 4 * 0.01 to the right and 10 * 0.01 forward,
        // which is -0.1 in z.
        QTest::newRow("right drag") << rightDragAction << QVector3D(0.04f, 0, -0.1f);
    }

    void keyboardNavigation()
    {
        QFETCH(int, action);
        QFETCH(QVector3D, offset);
        const QVector3D start(0, 0, 5);
        // While navigation is off, the input must not be kept for later either. If it were, W
        // would end at twice its offset after F8, -0.1 instead of -0.05.
        act(action);
        renderer->updateCamera();
        QCOMPARE(position(renderer->navigator().cameraController()->current()), start);

        // Toggles act on the release of a key, whereas the movement keys act on the press.
        key(*renderer, QEvent::KeyRelease, Qt::Key_F8);
        QVERIFY(renderer->input().toggles().keyboardNavigation);
        act(action);
        renderer->updateCamera();
        QVERIFY2(near(position(renderer->navigator().cameraController()->current()), start + offset),
                 qPrintable(QStringLiteral("at %1 %2 %3")
                                .arg(renderer->navigator().cameraController()->current().viewpoint.x)
                                .arg(renderer->navigator().cameraController()->current().viewpoint.y)
                                .arg(renderer->navigator().cameraController()->current().viewpoint.z)));
        // Moving must leave the viewing direction alone, also for the right drag, which uses the
        // same mouse moves that turn the camera with the left button.
        QVERIFY(near(forward(renderer->navigator().cameraController()->current()), QVector3D(0, 0, -1)));
    }

    // A release drops the pending translations.
    void releaseClearsPendingMoves()
    {
        key(*renderer, QEvent::KeyRelease, Qt::Key_F8);
        key(*renderer, QEvent::KeyPress, Qt::Key_W);
        key(*renderer, QEvent::KeyPress, Qt::Key_D);
        // Without this release the two keys would move the camera by (0.05, 0, -0.05) at the next
        // update.
        mouse(*renderer, QEvent::MouseButtonRelease, QPoint(80, 60), Qt::LeftButton);
        renderer->updateCamera();
        QCOMPARE(position(renderer->navigator().cameraController()->current()), QVector3D(0, 0, 5));
    }

    void keyTogglesFlipTheirFlag_data()
    {
        QTest::addColumn<int>("code");
        // The number is an index into the array in flagValue(), so the rows below and that array
        // must keep the same order.
        QTest::addColumn<int>("flag");
        QTest::newRow("Space") << int(Qt::Key_Space) << 0;
        QTest::newRow("I") << int(Qt::Key_I) << 1;
        QTest::newRow("N") << int(Qt::Key_N) << 2;
        QTest::newRow("T") << int(Qt::Key_T) << 3;
        QTest::newRow("F1") << int(Qt::Key_F1) << 4;
        QTest::newRow("F2") << int(Qt::Key_F2) << 5;
        QTest::newRow("F7") << int(Qt::Key_F7) << 6;
        QTest::newRow("F8") << int(Qt::Key_F8) << 7;
    }

    void keyTogglesFlipTheirFlag()
    {
        QFETCH(int, code);
        QFETCH(int, flag);
        // Starting values differ from flag to flag, so the test compares with what it found and
        // does not assume on or off.
        const bool before = flagValue(flag);
        const QList<bool> others = otherFlags(flag);
        key(*renderer, QEvent::KeyRelease, code);
        QCOMPARE(flagValue(flag), !before);
        // Catches a key that also changes a flag belonging to another key.
        QCOMPARE(otherFlags(flag), others);
        key(*renderer, QEvent::KeyRelease, code);
        QCOMPARE(flagValue(flag), before);
        // A press must do nothing. If it toggled as well, one full keystroke would flip the flag
        // twice and leave it unchanged.
        key(*renderer, QEvent::KeyPress, code);
        QCOMPARE(flagValue(flag), before);
    }

    // F7 turns the filter on without touching the slider; turning it off puts
    // the slider back to its last position.
    void timeFilterKey()
    {
        QSignalSpy slider(renderer.get(), &scene_renderer::restore_time_filter_slider);
        key(*renderer, QEvent::KeyRelease, Qt::Key_F7);
        QVERIFY(renderer->timeFilterActive());
        QCOMPARE(slider.count(), 0);
        key(*renderer, QEvent::KeyRelease, Qt::Key_F7);
        QVERIFY(!renderer->timeFilterActive());
        QCOMPARE(slider.count(), 1);
        // Position 9 is the last of the ten default slider positions, counted from 0, and the one
        // that stands for no filtering.
        QCOMPARE(slider.at(0).at(0).toInt(), 9);
    }

    // R reloads the dataset and keeps the model.
    void reloadKey()
    {
        Model3D *model = renderer->model();
        QSignalSpy loaded(renderer.get(), &scene_renderer::loaded);
        key(*renderer, QEvent::KeyRelease, Qt::Key_R);
        // The reload has finished by the time keyRelease returns, so no waiting is needed before
        // counting.
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(renderer->model(), model);
    }

private:
    // Qt key codes are not negative, so these markers cannot be mistaken for a key.
    static constexpr int wheelAction = -1;
    static constexpr int rightDragAction = -2;

    // Leaves the input pending for the next updateCamera(). The right drag is not released here,
    // because a release drops pending moves.
    void act(int action)
    {
        if (action == wheelAction) {
            wheel(*renderer, 120);
        } else if (action == rightDragAction) {
            // 4 right and 10 up: forward by dy, right by dx.
            mouse(*renderer, QEvent::MouseButtonPress, QPoint(80, 60), Qt::RightButton);
            mouse(*renderer, QEvent::MouseMove, QPoint(84, 50), Qt::RightButton);
        } else {
            key(*renderer, QEvent::KeyPress, action);
        }
    }

    // The flag must be from 0 to 7, as it indexes the array directly. The values are read afresh
    // at each call, so calls before and after a key can be compared.
    bool flagValue(int flag) const
    {
        const scene_renderer &r = *renderer;
        const bool flags[] = {r.input().toggles().showNearFrames, r.navigator().animatedMoves(), r.showNearImages(), r.showThumbnails(),
                              r.input().toggles().clickToGo, r.input().toggles().filterByRange, r.timeFilterActive(), r.input().toggles().keyboardNavigation};
        return flags[flag];
    }

    QList<bool> otherFlags(int flag) const
    {
        QList<bool> values;
        // The limit must match the number of entries in flagValue(): a new flag needs an entry
        // there, a data row and a higher limit here.
        for (int f = 0; f < 8; ++f)
            if (f != flag)
                values << flagValue(f);
        return values;
    }

    QTemporaryDir folder;
    // Declared after the folder, so the last renderer is destroyed while its dataset files still
    // exist.
    std::unique_ptr<scene_renderer> renderer;
};

TORVEX_REGISTER_TEST(TestSceneInput);
#include "tst_SceneInput.moc"
