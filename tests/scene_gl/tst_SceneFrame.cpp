// Frames drawn by the scene renderer in a real GL view under Xvfb: the model
// appears where the navigation camera projects it, nearer surfaces hide
// farther ones, and a Tessary model streams in.
#include "SceneDataset.h"
#include "SceneView.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <models/TessaryModel3D.h>
#include <scene/touch_camera_controller.h>
#include <shell/GlobalOptions.h>

#include <TessaryBuilder.h>

#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Pixels are compared with these colours exactly, so the samples are taken a few pixels clear of
// projected edges, where rounding could decide the result.
const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor background = SceneView::background;

// Where a world point lands in the view (column, row from the top) for a
// camera looking through a 48 degree vertical field of view.
QPoint projected(const korm::Shotf &camera, const korm::Point3f &p)
{
    // The offset from the viewpoint is taken first, since the rotation turns directions. Its rows
    // are the camera's right, up and backward axes in world coordinates, so c holds the point in
    // camera space.
    const korm::Point3f d = p - camera.viewpoint;
    float c[3];
    for (int r = 0; r < 3; ++r)
        c[r] = camera.rotation(r, 0) * d.x + camera.rotation(r, 1) * d.y + camera.rotation(r, 2) * d.z;
    // Half of the 48 degree field is 24 degrees, so this is the number of pixels covered by one
    // unit at depth one. It serves columns as well as rows because pixels are square.
    const double pixelsPerUnit = (SceneView::height / 2.0) / std::tan(24 * M_PI / 180);
    // The camera looks along its negative z, so -c[2] is the depth and must be positive. From (0,
    // 0, 5) the point (1, 0, 0) gives c = (1, 0, -5) and lands pixelsPerUnit / 5 right of the
    // centre. Rows count downwards, hence the minus for c[1].
    return QPoint(int(std::lround(SceneView::width / 2.0 + c[0] / -c[2] * pixelsPerUnit)),
                  int(std::lround(SceneView::height / 2.0 - c[1] / -c[2] * pixelsPerUnit)));
}

// Sends a press and one move without a release. The camera has not turned when this returns; the
// turn is applied with the next frame.
void leftDrag(scene_renderer &renderer, QPoint from, QPoint to)
{
    QMouseEvent press(QEvent::MouseButtonPress, from, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    renderer.mousePress(&press);
    QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    renderer.mouseMove(&move);
}

// A renderer whose view is on screen.
struct OnScreen {
    // Must stay declared before the view, which holds on to it: members are destroyed in reverse
    // order, so the view goes first.
    scene_renderer renderer;
    SceneView view{renderer};

    // False means only that the window never appeared. Whether the dataset was read is for the
    // caller to check, for example with modelLoaded().
    bool open(const QString &index)
    {
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return false;
        renderer.open(index);
        return true;
    }
};

// Builds a w by w grid of vertices over -1..1 in x and y at z = 0. w must be at least 2, since the
// spacing divides by w - 1. For w = 40 that is 1600 vertices and 39 * 39 * 2 = 3042 triangles.
tessary::InputModel redSquare(int w)
{
    tessary::InputModel model;
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x) {
            model.positions.push_back({2 * float(x) / float(w - 1) - 1, 2 * float(y) / float(w - 1) - 1, 0});
            model.colours.push_back({255, 0, 0, 255});
        }
    for (int y = 0; y + 1 < w; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            // Vertices were added row by row, so this is the lower left corner of the cell. With w
            // = 40, x = 1 and y = 2 it is 81, and the cell's other corners are 82, 121 and 122.
            const quint32 v = quint32(y * w + x);
            // Both triangles share the diagonal from v + 1 to v + w and run counter-clockwise seen
            // from positive z, the side the camera is on.
            model.faces.insert(model.faces.end(), {v, v + 1, v + quint32(w), v + 1, v + quint32(w) + 1, v + quint32(w)});
        }
    return model;
}

}

class TestSceneFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        // The option is static and outlives this class, and modelWhereItProjects overwrites it, so
        // the value is kept here for cleanupTestCase.
        savedFieldOfView = GlobalOptions::fieldOfView;
    }

    void cleanupTestCase() { GlobalOptions::fieldOfView = savedFieldOfView; }

    // A square of side 2 at the origin seen from (x, 0, 5), possibly after a
    // drag has turned the camera: red around its projected centre, background
    // just beyond its projected edges, whatever field of view the options hold.
    void modelWhereItProjects_data()
    {
        QTest::addColumn<float>("cameraX");
        QTest::addColumn<QPoint>("drag");
        QTest::newRow("on axis") << 0.0f << QPoint();
        QTest::newRow("to the right") << 1.0f << QPoint();
        // At the 0.2 degree per pixel checked in the input tests, 60 pixels make a 12 degree turn,
        // which puts the square right of the centre.
        QTest::newRow("turned left") << 0.0f << QPoint(-60, 0);
        // Vertical drags tilt by 0.05 degree per pixel, so 200 pixels make 10 degrees and the
        // square moves up in the frame.
        QTest::newRow("tilted down") << 0.0f << QPoint(0, 200);
    }

    void modelWhereItProjects()
    {
        QFETCH(float, cameraX);
        QFETCH(QPoint, drag);
        // Differs from 48 on purpose: if the view followed this option, the square would shrink to
        // less than half its size (tan 24 / tan 45 = 0.45) and the edge samples would fail.
        GlobalOptions::fieldOfView = 90;
        QVERIFY(SceneDataset::writePly(folder.filePath("quad.ply"), {{1, 0, red}}));
        // The translation is the negated camera position, so a camera at x = 1 needs "-1" in the
        // index.
        QVERIFY(TestFiles::writeFile(folder.filePath("quad.qdx"),
                                        SceneDataset::index("./quad.ply", 5, {}).replace(
                                            "TranslationVector=\"0 ", "TranslationVector=\"" +
                                                                          QByteArray::number(-cameraX) + ' ')));
        OnScreen scene;
        QVERIFY(scene.open(folder.filePath("quad.qdx")));
        scene_renderer &renderer = scene.renderer;
        SceneView &view = scene.view;
        QVERIFY(renderer.modelLoaded());
        // Shows that the replacement above found its text; otherwise the camera would still be at
        // x = 0.
        QCOMPARE(renderer.navigator().cameraController()->current().viewpoint.x, cameraX);
        if (!drag.isNull())
            leftDrag(renderer, QPoint(80, 60), QPoint(80, 60) + drag);

        // The frame comes before the camera is read, because drawing it is what applies the
        // pending drag.
        const QImage frame = view.frame();
        QCOMPARE(renderer.fieldOfView(), 48.0f);
        const korm::Shotf camera = renderer.navigator().cameraController()->current();
        // A drag that was ignored would pass the pixel checks, as frame and projection would agree
        // on the unturned camera. This line rules that out.
        QVERIFY(camera.rotation != korm::Matrix44f() || drag.isNull());
        const QPoint centre = projected(camera, korm::Point3f(0, 0, 0));
        const QPoint left = projected(camera, korm::Point3f(-1, 0, 0));
        const QPoint right = projected(camera, korm::Point3f(1, 0, 0));
        const QPoint top = projected(camera, korm::Point3f(0, 1, 0));
        const QPoint bottom = projected(camera, korm::Point3f(0, -1, 0));
        QCOMPARE(frame.pixelColor(centre), red);
        QCOMPARE(frame.pixelColor(left + QPoint(3, 0)), red);
        QCOMPARE(frame.pixelColor(right - QPoint(3, 0)), red);
        QCOMPARE(frame.pixelColor(top + QPoint(0, 3)), red);
        QCOMPARE(frame.pixelColor(bottom - QPoint(0, 3)), red);
        // From the side or after a drag, a point beyond an edge can fall outside the image, where
        // there is no pixel to compare.
        for (const QPoint &outside : {left - QPoint(3, 0), right + QPoint(3, 0), top - QPoint(0, 3), bottom + QPoint(0, 3)})
            if (frame.rect().contains(outside))
                QCOMPARE(frame.pixelColor(outside), background);
        QCOMPARE(frame.pixelColor(0, 0), background);
    }

    // A small green square in front of a large red one, a few units apart at
    // tens of units from the camera, drawn in either order: the green one
    // shows, with the red one around it.
    void nearerSurfaceHidesFartherOne_data()
    {
        QTest::addColumn<float>("distance");
        QTest::addColumn<float>("gap");
        QTest::addColumn<bool>("nearerFirst");
        for (bool nearerFirst : {true, false}) {
            const char *order = nearerFirst ? ", nearer drawn first" : ", farther drawn first";
            QTest::addRow("20 and 25 units%s", order) << 20.0f << 5.0f << nearerFirst;
            QTest::addRow("45 and 50 units%s", order) << 45.0f << 5.0f << nearerFirst;
            // The hardest rows: one unit apart at 45 units from the camera leaves the depth test
            // the least difference to work with.
            QTest::addRow("45 and 46 units%s", order) << 45.0f << 1.0f << nearerFirst;
        }
    }

    void nearerSurfaceHidesFartherOne()
    {
        QFETCH(float, distance);
        QFETCH(float, gap);
        QFETCH(bool, nearerFirst);
        // The green square reaches 2 units from its centre at z = 0, the red one 20 units at z =
        // -gap. The camera is at z = distance, so their depths are distance and distance + gap.
        const SceneDataset::Quad nearer{2, 0, green}, farther{20, -gap, red};
        QVERIFY(SceneDataset::writePly(folder.filePath("layers.ply"),
                                       nearerFirst ? QList{nearer, farther} : QList{farther, nearer}));
        QVERIFY(TestFiles::writeFile(folder.filePath("layers.qdx"), SceneDataset::index("./layers.ply", distance)));
        OnScreen scene;
        QVERIFY(scene.open(folder.filePath("layers.qdx")));
        scene_renderer &renderer = scene.renderer;
        SceneView &view = scene.view;

        const QImage frame = view.frame();
        // If the far plane cut off the red square, the green one would show without having hidden
        // anything.
        QVERIFY(renderer.farPlane() > distance + gap);
        QCOMPARE(frame.pixelColor(SceneView::width / 2, SceneView::height / 2), green);
        // Row 20 lies above the green square but still on the red one. At 45 and 50 units they
        // reach about 0.10 and 0.90 of the half height from the centre.
        QCOMPARE(frame.pixelColor(SceneView::width / 2, 20), red);
    }

    // The model kind goes by the suffix in any case. Patches arrive over
    // several frames, and the renderer asks for frames until all are drawn.
    void tessaryModelStreamsIn()
    {
        const QString path = folder.filePath("square.TESSARY");
        tessary::BuildOptions options;
        options.patchSize = 64;
        tessary::BuildSummary summary;
        QString error;
        QVERIFY2(tessary::buildTessary(redSquare(40), path, options, summary, error), qPrintable(error));
        // With a single patch there would be nothing to stream in over several frames.
        QVERIFY(summary.patches > 1);
        QVERIFY(TestFiles::writeFile(folder.filePath("square.qdx"), SceneDataset::index("./square.TESSARY", 5)));

        OnScreen scene;
        QVERIFY(scene.open(folder.filePath("square.qdx")));
        scene_renderer &renderer = scene.renderer;
        SceneView &view = scene.view;
        QVERIFY(qobject_cast<TessaryModel3D *>(renderer.model()));
        QVERIFY(renderer.modelLoaded());

        QImage frame = view.frame();
        // The first frame cannot be complete yet, so the renderer must still be asking for more.
        QVERIFY(renderer.needsRepaint());
        QDeadlineTimer deadline(30000);
        // Waiting runs the event loop between frames, which lets finished work be delivered. The
        // last frame drawn is the one examined below.
        do {
            QTest::qWait(5);
            frame = view.frame();
        } while (renderer.needsRepaint() && !deadline.hasExpired());
        // The loop also ends at the deadline, so this tells a finished model from one that ran out
        // of time.
        QVERIFY(!renderer.needsRepaint());
        QCOMPARE(frame.pixelColor(SceneView::width / 2, SceneView::height / 2), red);
        QCOMPARE(frame.pixelColor(SceneView::width / 2 + 20, SceneView::height / 2 - 20), red);
        QCOMPARE(frame.pixelColor(0, 0), background);
    }

    // A polygon model is drawn whole in one frame.
    void polygonModelNeedsNoFurtherFrames()
    {
        QVERIFY(SceneDataset::writePly(folder.filePath("quad.ply"), {{1, 0, red}}));
        QVERIFY(TestFiles::writeFile(folder.filePath("quad.qdx"), SceneDataset::index("./quad.ply", 5)));
        OnScreen scene;
        QVERIFY(scene.open(folder.filePath("quad.qdx")));
        scene_renderer &renderer = scene.renderer;
        SceneView &view = scene.view;
        QCOMPARE(view.frame().pixelColor(SceneView::width / 2, SceneView::height / 2), red);
        // This is the counterpart of the streaming test: after one frame a polygon model must
        // leave no repaint request behind.
        QVERIFY(!renderer.needsRepaint());
    }

private:
    QTemporaryDir folder;
    float savedFieldOfView = 0;
};

TORVEX_REGISTER_TEST(TestSceneFrame);
#include "tst_SceneFrame.moc"
