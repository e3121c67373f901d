/*
 * Checks a glide between two cameras: how long it lasts, how it eases, and which camera it gives
 * at a stated millisecond. The cameras come from camera(), and yawDegrees() reads the turn back
 * out of a resulting rotation. Times are passed in as plain numbers, so nothing here waits for a
 * clock. The end times used by the later tests rest on the durations that duration() pins down.
 */
#include "TestRegistry.h"

#include <scene/CameraGlide.h>

#include <QTest>

#include <cmath>

namespace {

// A camera at `at` turned `degrees` about the world's y axis.
korm::Shotf camera(const korm::Point3f &at, double degrees, float focal = 35)
{
    korm::Shotf shot;
    shot.FocalMm = focal;
    shot.ViewportPx = korm::Point2i(640, 480);
    shot.PixelSizeMm = korm::Point2<float>(0.01f, 0.01f);
    shot.viewpoint = at;
    const double a = degrees * M_PI / 180;
    // Only the four entries a turn about y changes are written; the others keep the values of a
    // new Shotf.
    shot.rotation(0, 0) = float(std::cos(a));
    shot.rotation(0, 2) = float(-std::sin(a));
    shot.rotation(2, 0) = float(std::sin(a));
    shot.rotation(2, 2) = float(std::cos(a));
    return shot;
}

// The yaw of a rotation made by camera().
double yawDegrees(const korm::Matrix44f &rotation)
{
    // Entries (2, 0) and (0, 0) hold sine and cosine, so atan2 recovers the signed angle, which
    // jumps between 180 and -180.
    return std::atan2(double(rotation(2, 0)), double(rotation(0, 0))) * 180 / M_PI;
}

}

class TestCameraGlide : public QObject {
    Q_OBJECT
private slots:
    // The expected times follow 0.4 s + 1.1 s * distance / extent, with the ratio capped at 1: 5
    // of 10 gives 0.4 + 0.55 = 0.95. A zero extent takes the longest time.
    void duration_data()
    {
        QTest::addColumn<float>("distance");
        QTest::addColumn<float>("extent");
        QTest::addColumn<double>("seconds");
        QTest::newRow("turn on the spot") << 0.0f << 10.0f << 0.4;
        QTest::newRow("neighbour") << 0.1f << 10.0f << 0.411;
        QTest::newRow("half the scene") << 5.0f << 10.0f << 0.95;
        QTest::newRow("across the scene") << 10.0f << 10.0f << 1.5;
        QTest::newRow("beyond the scene") << 40.0f << 10.0f << 1.5;
        QTest::newRow("no extent") << 3.0f << 0.0f << 1.5;
    }
    void duration()
    {
        QFETCH(float, distance);
        QFETCH(float, extent);
        QFETCH(double, seconds);
        // A tolerance, because 0.1f is not exactly 0.1.
        QVERIFY(std::abs(CameraGlide::durationSeconds(distance, extent) - seconds) < 1e-6);
    }

    void easing()
    {
        QCOMPARE(CameraGlide::eased(0), 0.0);
        QCOMPARE(CameraGlide::eased(1), 1.0);
        QCOMPARE(CameraGlide::eased(0.5), 0.5);
        // Slow at both ends, and never back.
        QVERIFY(CameraGlide::eased(0.05) < 0.05);
        QVERIFY(CameraGlide::eased(0.95) > 0.95);
        double last = 0;
        for (int i = 1; i <= 100; ++i) {
            const double value = CameraGlide::eased(i / 100.0);
            QVERIFY(value > last);
            last = value;
        }
    }

    // From the start camera to the whole destination, through the midpoint
    // half turned; the distance only grows on the way.
    void path()
    {
        const korm::Shotf from = camera(korm::Point3f(0, 0, 0), 0);
        const korm::Shotf to = camera(korm::Point3f(10, 0, 0), 90, 50);
        // The distance equals the extent, so the glide lasts 1.5 s and runs from 1000 to 2500 ms.
        const CameraGlide glide(from, to, 10, 1000);
        QVERIFY(glide.at(1000) == from);
        QVERIFY(glide.at(500) == from);
        QVERIFY(!glide.finishedAt(2499));
        QVERIFY(glide.finishedAt(2500));
        QVERIFY(glide.at(2500) == to);
        QVERIFY(glide.at(9000) == to);

        // 1750 is half of the 1500 ms, where eased(0.5) is 0.5: x is 5 and the yaw 45. The focal
        // length is already the destination's.
        const korm::Shotf half = glide.at(1750);
        QVERIFY(std::abs(half.viewpoint.x - 5) < 1e-4f);
        QVERIFY(std::abs(yawDegrees(half.rotation) - 45) < 0.01);
        QCOMPARE(half.FocalMm, 50.0f);

        float lastX = 0;
        double lastYaw = 0;
        for (qint64 t = 1000; t <= 2500; t += 25) {
            const korm::Shotf shot = glide.at(t);
            QVERIFY(shot.viewpoint.x >= lastX);
            // The slack absorbs float rounding in the rotation; a real step backwards would exceed
            // it.
            QVERIFY(yawDegrees(shot.rotation) >= lastYaw - 1e-4);
            lastX = shot.viewpoint.x;
            lastYaw = yawDegrees(shot.rotation);
        }
    }

    // A new destination on the way starts from where the camera is.
    void retargeting()
    {
        const korm::Shotf start = camera(korm::Point3f(0, 0, 0), 0);
        const CameraGlide first(start, camera(korm::Point3f(10, 0, 0), 0), 10, 0);
        const korm::Shotf midway = first.at(750);
        const korm::Shotf other = camera(korm::Point3f(0, 0, 4), -60);
        const CameraGlide second(midway, other, 10, 750);
        QVERIFY(second.at(750) == midway);
        // Midway is x = 5, about 6.4 from the new destination, which gives 1104 ms and an end at
        // 1854.
        const qint64 end = 750 + qint64(std::lround(1000 * CameraGlide::durationSeconds(
                                             korm::norm(other.viewpoint - midway.viewpoint), 10)));
        QVERIFY(second.at(end) == other);
        QVERIFY(second.at(end - 1) != other);
    }

    // The shortest way round: from 170 to -170 degrees turns by 20 through 180.
    void shortestTurn()
    {
        const CameraGlide glide(camera(korm::Point3f(0, 0, 0), 170), camera(korm::Point3f(0, 0, 0), -170), 10, 0);
        // No distance means 0.4 s, so 200 ms is halfway. Rounding may put the yaw at either 180 or
        // -180, hence the inner abs.
        const double yaw = yawDegrees(glide.at(200).rotation);
        QVERIFY2(std::abs(std::abs(yaw) - 180) < 0.01, qPrintable(QString::number(yaw)));
    }
};

TORVEX_REGISTER_TEST(TestCameraGlide);
#include "tst_CameraGlide.moc"
