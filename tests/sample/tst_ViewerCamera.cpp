// The viewer's camera of a pose: the vertical field of view spans the whole
// view height whatever the view's size, square pixels give the width, and the
// pose (where it stands, where it looks) is kept.
#include "TestRegistry.h"

#include <SampleCameras.h>
#include <SoftwareRenderer.h>
#include <ViewerCamera.h>

#include <QTest>

#include <cmath>

class tst_ViewerCamera : public QObject {
    Q_OBJECT

private slots:
    void fieldOfViewSpansTheViewHeight_data();
    void fieldOfViewSpansTheViewHeight();
};

void tst_ViewerCamera::fieldOfViewSpansTheViewHeight_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("degrees");

    QTest::newRow("wide view, 48 degrees") << 826 << 413 << 48.0;
    QTest::newRow("odd sizes") << 301 << 199 << 48.0;
    QTest::newRow("tall view, 90 degrees") << 200 << 400 << 90.0;
}

void tst_ViewerCamera::fieldOfViewSpansTheViewHeight()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, degrees);

    // A pose of a photo with other intrinsics, standing at (3, 2, 1) and looking east.
    const korm::Shotd pose = SampleCameras::lookAt({3, 2, 1}, {13, 2, 1}, 1000, 320, 240);
    const korm::Shotd camera = viewerCamera(pose, width, height, degrees);
    QCOMPARE(camera.rotation, pose.rotation);
    QCOMPARE(camera.viewpoint, pose.viewpoint);
    QCOMPARE(camera.ViewportPx.x, width);
    QCOMPARE(camera.ViewportPx.y, height);

    const double half = std::tan(degrees * 3.141592653589793 / 360.0) * 10;
    const double aspect = double(width) / height;
    struct Case {
        korm::Point3d world;
        double x, y;
    };
    // Ten metres ahead: on the axis, on the upper and lower edge of the field, on the right edge.
    const Case cases[] = {{{13, 2, 1}, width / 2.0, height / 2.0},
                          {{13, 2 + half, 1}, width / 2.0, 0},
                          {{13, 2 - half, 1}, width / 2.0, double(height)},
                          {{13, 2, 1 + half * aspect}, double(width), height / 2.0}};
    for (const Case &c : cases) {
        double x, y, depth;
        QVERIFY(SoftwareRenderer::project(camera, c.world, x, y, depth));
        QVERIFY2(std::fabs(x - c.x) < 1e-9 && std::fabs(y - c.y) < 1e-9,
                 qPrintable(QStringLiteral("(%1, %2) instead of (%3, %4)").arg(x).arg(y).arg(c.x).arg(c.y)));
        QCOMPARE(depth, 10.0);
    }
}

TORVEX_REGISTER_TEST(tst_ViewerCamera);
#include "tst_ViewerCamera.moc"
