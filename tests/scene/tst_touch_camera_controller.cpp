#include "TestRegistry.h"

#include <scene/touch_camera_controller.h>

#include <QTest>
#include <QVector3D>

#include <cmath>

namespace {

using Rows = std::array<QVector3D, 3>;

// A camera at (1, 2, 3) whose world-to-camera rotation has these rows (its
// right, up and backward axes in world coordinates).
korm::Shotf cameraWithRows(const Rows &rows)
{
    korm::Shotf camera;
    camera.FocalMm = 35;
    camera.ViewportPx = korm::Point2i(640, 480);
    camera.viewpoint = korm::Point3f(1, 2, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            camera.rotation(r, c) = rows[r][c];
    return camera;
}

Rows rowsOf(const korm::Matrix44f &m)
{
    Rows rows;
    for (int r = 0; r < 3; ++r)
        rows[r] = QVector3D(m(r, 0), m(r, 1), m(r, 2));
    return rows;
}

const Rows identity{QVector3D(1, 0, 0), QVector3D(0, 1, 0), QVector3D(0, 0, 1)};
// Turned a quarter to the left: right is -z, forward is -x.
const Rows quarterLeft{QVector3D(0, 0, -1), QVector3D(0, 1, 0), QVector3D(1, 0, 0)};
// In a z-up world looking along -x: right is +y, up is +z.
const Rows zUp{QVector3D(0, 1, 0), QVector3D(0, 0, 1), QVector3D(1, 0, 0)};
// Looking 30 degrees up: right is +x, up and forward are tilted.
const float tilt = float(30 * M_PI / 180);
const Rows tiltedUp{QVector3D(1, 0, 0), QVector3D(0, std::cos(tilt), std::sin(tilt)),
                      QVector3D(0, -std::sin(tilt), std::cos(tilt))};

// v turned by `degrees` about `axis`, right-handed (Rodrigues' formula).
QVector3D rotated(const QVector3D &v, QVector3D axis, double degrees)
{
    axis.normalize();
    const double angle = degrees * M_PI / 180;
    const float c = float(std::cos(angle)), s = float(std::sin(angle));
    return v * c + QVector3D::crossProduct(axis, v) * s + axis * QVector3D::dotProduct(axis, v) * (1 - c);
}

bool near(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-5f;
}

QString text(const QVector3D &v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x(), 0, 'g', 8).arg(v.y(), 0, 'g', 8).arg(v.z(), 0, 'g', 8);
}

}

Q_DECLARE_METATYPE(Rows)

class TestTouchCameraController : public QObject {
    Q_OBJECT
private slots:
    void construction()
    {
        const korm::Shotf camera = cameraWithRows(quarterLeft);
        const touch_camera_controller controller(camera, 0.01f, true);
        QVERIFY(controller.current() == camera);
        QCOMPARE(controller.step(), 0.01f);
        QVERIFY(controller.fixedUp());
        QVERIFY(controller.upAxis() == korm::Point3f(0, 1, 0));
    }

    // animateTo starts a glide and leaves the camera to advance(), which ends
    // on the whole destination camera; any move (an unknown mode too) ends the
    // glide where it is; set jumps to the whole camera and ends it as well.
    void setAnimateAndMove()
    {
        touch_camera_controller controller(cameraWithRows(identity), 0.01f, false);
        korm::Shotf destination = cameraWithRows(zUp);
        destination.viewpoint = korm::Point3f(-4, 5, 6);
        destination.FocalMm = 50;
        destination.CenterPx = korm::Point2<float>(320, 240);

        const korm::Shotf before = controller.current();
        controller.animateTo(destination, 10);
        QVERIFY(controller.animating());
        QVERIFY(controller.current() == before);
        controller.move(MoveMode::Translate, 0, 0, 0);
        QVERIFY(!controller.animating());
        QVERIFY(controller.current() == before);

        controller.animateTo(destination, 10);
        controller.set(before);
        QVERIFY(!controller.animating());
        QVERIFY(controller.current() == before);

        controller.animateTo(destination, 10);
        QTRY_VERIFY_WITH_TIMEOUT((controller.advance(), !controller.animating()), 10000);
        QVERIFY(controller.current() == destination);

        controller.set(before);
        QVERIFY(controller.current() == before);
        controller.set(destination);
        QVERIFY(controller.current() == destination);
    }

    void translation_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<float>("step");
        QTest::addColumn<float>("a");
        QTest::addColumn<float>("b");
        QTest::addColumn<float>("c");
        QTest::addColumn<QVector3D>("viewpoint");

        QTest::newRow("right") << identity << 0.5f << 2.f << 0.f << 0.f << QVector3D(2, 2, 3);
        QTest::newRow("forward") << identity << 0.5f << 0.f << 2.f << 0.f << QVector3D(1, 2, 2);
        QTest::newRow("up") << identity << 0.5f << 0.f << 0.f << 2.f << QVector3D(1, 3, 3);
        QTest::newRow("backward and down") << identity << 0.5f << 0.f << -2.f << -2.f << QVector3D(1, 1, 4);
        QTest::newRow("turned: right is -z") << quarterLeft << 0.5f << 2.f << 0.f << 0.f << QVector3D(1, 2, 2);
        QTest::newRow("turned: forward is -x") << quarterLeft << 0.5f << 0.f << 2.f << 0.f << QVector3D(0, 2, 3);
        QTest::newRow("turned: up is +y") << quarterLeft << 0.5f << 0.f << 0.f << 2.f << QVector3D(1, 3, 3);
        QTest::newRow("turned: all three") << quarterLeft << 0.5f << 2.f << 4.f << -2.f << QVector3D(-1, 1, 2);
        QTest::newRow("z up: right is +y") << zUp << 0.5f << 2.f << 0.f << 0.f << QVector3D(1, 3, 3);
        QTest::newRow("z up: forward is -x") << zUp << 0.5f << 0.f << 2.f << 0.f << QVector3D(0, 2, 3);
        QTest::newRow("z up: up is +z") << zUp << 0.5f << 0.f << 0.f << 2.f << QVector3D(1, 2, 4);
        QTest::newRow("tilted: forward goes up") << tiltedUp << 1.f << 0.f << 2.f << 0.f
                                                   << QVector3D(1, 2 + 2 * std::sin(tilt), 3 - 2 * std::cos(tilt));
        // A key press: 5 units of input at the viewer's step of 0.01.
        QTest::newRow("key press") << identity << 0.01f << 0.f << 5.f << 0.f << QVector3D(1, 2, 2.95f);
    }

    void translation()
    {
        QFETCH(Rows, rows);
        QFETCH(float, step);
        QFETCH(float, a);
        QFETCH(float, b);
        QFETCH(float, c);
        QFETCH(QVector3D, viewpoint);

        const korm::Shotf camera = cameraWithRows(rows);
        touch_camera_controller controller(camera, step, false);
        controller.move(MoveMode::Translate, a, b, c);
        const korm::Shotf moved = controller.current();
        const QVector3D got(moved.viewpoint.x, moved.viewpoint.y, moved.viewpoint.z);
        QVERIFY2(near(got, viewpoint), qPrintable(text(got) + QLatin1String(" expected ") + text(viewpoint)));
        QVERIFY(moved.rotation == camera.rotation);
    }

    // Camera after move(1, a, b, 0): each axis (row) turns by -degrees about
    // `axis`, as the rotation is multiplied on the right.
    void turning_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<bool>("fixedUp");
        QTest::addColumn<float>("a");
        QTest::addColumn<float>("b");
        QTest::addColumn<QVector3D>("axis");
        QTest::addColumn<double>("degrees");

        QTest::newRow("drag right: 0.2 degree a pixel") << identity << false << 10.f << 0.f << QVector3D(0, 1, 0) << 2.0;
        QTest::newRow("drag left") << identity << false << -5.f << 0.f << QVector3D(0, 1, 0) << -1.0;
        QTest::newRow("drag up: -0.05 degree a pixel") << identity << false << 0.f << 10.f << QVector3D(1, 0, 0) << -0.5;
        QTest::newRow("drag down") << identity << false << 0.f << -20.f << QVector3D(1, 0, 0) << 1.0;
        QTest::newRow("diagonal only turns") << identity << false << 10.f << 10.f << QVector3D(0, 1, 0) << 2.0;
        QTest::newRow("no drag") << identity << false << 0.f << 0.f << QVector3D(0, 1, 0) << 0.0;
        QTest::newRow("tilted: about its own up") << tiltedUp << false << 10.f << 0.f << tiltedUp[1] << 2.0;
        QTest::newRow("tilted, fixed up: about world up") << tiltedUp << true << 10.f << 0.f << QVector3D(0, 1, 0) << 2.0;
        QTest::newRow("tilted, fixed up: pitch about its right") << tiltedUp << true << 0.f << 10.f << tiltedUp[0] << -0.5;
        QTest::newRow("z up: about +z") << zUp << false << 10.f << 0.f << QVector3D(0, 0, 1) << 2.0;
        QTest::newRow("z up, fixed up: still about +y") << zUp << true << 10.f << 0.f << QVector3D(0, 1, 0) << 2.0;
        QTest::newRow("z up: pitch about +y") << zUp << false << 0.f << 10.f << QVector3D(0, 1, 0) << -0.5;
    }

    void turning()
    {
        QFETCH(Rows, rows);
        QFETCH(bool, fixedUp);
        QFETCH(float, a);
        QFETCH(float, b);
        QFETCH(QVector3D, axis);
        QFETCH(double, degrees);

        const korm::Shotf camera = cameraWithRows(rows);
        touch_camera_controller controller(camera, 0.01f, fixedUp);
        controller.move(MoveMode::Turn, a, b, 123);
        const korm::Shotf turned = controller.current();
        const Rows got = rowsOf(turned.rotation);
        for (int r = 0; r < 3; ++r) {
            const QVector3D expected = rotated(rows[r], axis, -degrees);
            QVERIFY2(near(got[r], expected),
                     qPrintable(QStringLiteral("row %1: %2 expected %3").arg(r).arg(text(got[r]), text(expected))));
        }
        QVERIFY(turned.viewpoint == camera.viewpoint);
        korm::Shotf unturned = turned;
        unturned.rotation = camera.rotation;
        QVERIFY(unturned == camera);
    }

    // Worked by hand from the identity camera, which looks along -z: 10 pixels
    // to the right turn the view 2 degrees to the right, 10 pixels up tilt it
    // 0.5 degree upwards.
    void turningWorkedByHand_data()
    {
        QTest::addColumn<float>("a");
        QTest::addColumn<float>("b");
        QTest::addColumn<QVector3D>("forward");

        const float two = float(2 * M_PI / 180), half = float(0.5 * M_PI / 180);
        QTest::newRow("right") << 10.f << 0.f << QVector3D(std::sin(two), 0, -std::cos(two));
        QTest::newRow("up") << 0.f << 10.f << QVector3D(0, std::sin(half), -std::cos(half));
    }

    void turningWorkedByHand()
    {
        QFETCH(float, a);
        QFETCH(float, b);
        QFETCH(QVector3D, forward);

        touch_camera_controller controller(cameraWithRows(identity), 0.01f, false);
        controller.move(MoveMode::Turn, a, b, 0);
        const QVector3D got = -rowsOf(controller.current().rotation)[2];
        QVERIFY2(near(got, forward), qPrintable(text(got) + QLatin1String(" expected ") + text(forward)));
    }

    // A camera whose rotation was read as all zeros has no axes to move along
    // or turn about; it stays as it is instead of filling with NaNs or jumping
    // to the origin.
    void zeroRotationStaysPut()
    {
        korm::Shotf camera = cameraWithRows(identity);
        camera.rotation = korm::Matrix44f::zero();
        touch_camera_controller controller(camera, 0.5f, false);
        controller.move(MoveMode::Translate, 1, 2, 3);
        controller.move(MoveMode::Turn, 10, 0, 0);
        controller.move(MoveMode::Turn, 0, 10, 0);
        QVERIFY(controller.current() == camera);
    }
};

TORVEX_REGISTER_TEST(TestTouchCameraController);

#include "tst_touch_camera_controller.moc"
