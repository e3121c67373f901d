// The point search: which photographs see a point of the model, and in what
// order, on a synthetic scene of known cameras. The point lies on a wall in
// the plane z = 0 facing +z, seen by the user from (0, 0, 10).
#include "TestRegistry.h"

#include <scene/PhotoPointSearch.h>

#include <QTest>

#include <cmath>
#include <vector>

Q_DECLARE_METATYPE(korm::Point3f)
Q_DECLARE_METATYPE(korm::Shotf)

namespace {

const korm::Point3f wallNormal(0, 0, 1);
const korm::Point3f userEye(0, 0, 10);

korm::Point3f unit(const korm::Point3f &v) { return v * (1 / korm::norm(v)); }

// A 640 x 480 camera with the focal length in pixels at `eye` looking at
// `target`, up being world +y.
korm::Shotf lookAt(const korm::Point3f &eye, const korm::Point3f &target, float focalPixels = 500)
{
    const korm::Point3f forward = unit(target - eye);
    const korm::Point3f right = unit(korm::cross(forward, korm::Point3f(0, 1, 0)));
    const korm::Point3f up = korm::cross(right, forward);
    const korm::Point3f rows[3] = {right, up, -forward};
    korm::Shotf camera;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            camera.rotation(r, c) = rows[r][c];
    camera.viewpoint = eye;
    camera.FocalMm = focalPixels;
    camera.PixelSizeMm = {1, 1};
    camera.ViewportPx = {640, 480};
    return camera;
}

// A camera `distance` from the origin in the plane y = 0, `degrees` off the
// wall's normal, looking at the origin.
korm::Shotf offNormal(float degrees, float distance, float focalPixels = 500)
{
    const float a = degrees * float(M_PI) / 180;
    return lookAt({distance * std::sin(a), 0, distance * std::cos(a)}, {0, 0, 0}, focalPixels);
}

}

class tst_PhotoPointSearch : public QObject {
    Q_OBJECT

private slots:
    void sees_data()
    {
        QTest::addColumn<korm::Shotf>("camera");
        QTest::addColumn<float>("depth");
        QTest::addColumn<korm::Point3f>("normal");
        QTest::addColumn<bool>("seen");
        const korm::Point3f none;
        QTest::newRow("straight ahead") << offNormal(0, 5) << 5.0f << wallNormal << true;
        QTest::newRow("near the image's edge") << lookAt({0, 0, 5}, {3.1f, 0, 0}) << 5.0f << wallNormal << true;
        QTest::newRow("just outside the image") << lookAt({0, 0, 5}, {3.3f, 0, 0}) << 5.0f << wallNormal << false;
        QTest::newRow("above the image") << lookAt({0, 0, 5}, {0, 2.6f, 0}) << 5.0f << wallNormal << false;
        QTest::newRow("behind the camera") << lookAt({0, 0, 5}, {0, 0, 10}) << 5.0f << wallNormal << false;
        QTest::newRow("twice its depth away") << offNormal(0, 9.9f) << 5.0f << wallNormal << true;
        QTest::newRow("beyond twice its depth") << offNormal(0, 10.1f) << 5.0f << wallNormal << false;
        QTest::newRow("no depth, no limit") << offNormal(0, 1000) << 0.0f << wallNormal << true;
        QTest::newRow("other side of the wall") << lookAt({0, 0, -5}, {0, 0, 0}) << 5.0f << wallNormal << false;
        QTest::newRow("oblique") << offNormal(80, 5) << 5.0f << wallNormal << true;
        QTest::newRow("grazing") << offNormal(86, 5) << 5.0f << wallNormal << false;
        QTest::newRow("unknown normal: user's side") << offNormal(80, 5) << 5.0f << none << true;
        QTest::newRow("unknown normal: far side") << offNormal(100, 5) << 5.0f << none << false;
        korm::Shotf noFocal = offNormal(0, 5);
        noFocal.FocalMm = 0;
        QTest::newRow("no focal length") << noFocal << 5.0f << wallNormal << false;
        korm::Shotf noPixels = offNormal(0, 5);
        noPixels.PixelSizeMm = {0, 0};
        QTest::newRow("no pixel size") << noPixels << 5.0f << wallNormal << false;
        korm::Shotf noImage = offNormal(0, 5);
        noImage.ViewportPx = {0, 0};
        QTest::newRow("empty image") << noImage << 5.0f << wallNormal << false;
    }
    void sees()
    {
        QFETCH(korm::Shotf, camera);
        QFETCH(float, depth);
        QFETCH(korm::Point3f, normal);
        QFETCH(bool, seen);
        QCOMPARE(PhotoPointSearch({0, 0, 0}, normal, userEye).sees(camera, depth), seen);
    }

    // Ten photographs round the wall: the point is seen by 3 and 7 only, 3
    // from the front and near, 7 from the side; a point off to the side of the
    // wall lies outside every image; a point behind photograph 0 is seen by
    // none although 0 looks straight away from it.
    void findsThreeAndSeven()
    {
        const korm::Point3f point(0, 0, 0);
        QVector<korm::Shotf> cameras{
            lookAt({0, 0, 3}, {0, 0, 8}),       // 0: looks away, the point behind it
            lookAt({8, 0, 5}, {8, 0, 0}),       // 1: the point far outside its image
            lookAt({0, 0, 40}, {0, 0, 0}),      // 2: beyond its depth
            lookAt({0, 0, 5}, {0.5f, 0, 0}),    // 3: seen, frontal and near
            lookAt({0, 0, -5}, {0, 0, 0}),      // 4: behind the wall
            offNormal(87, 6),                   // 5: grazing
            lookAt({-8, 3, 6}, {-8, 3, 0}),     // 6: outside its image
            offNormal(50, 7),                   // 7: seen, from the side
            lookAt({0, -6, 4}, {0, -6, -2}),    // 8: below, looking past it
            lookAt({0, 20, 5}, {0, 20, 0}),     // 9: far above
        };
        const QVector<float> depths{5, 5, 5, 5, 5, 6, 6, 7, 6, 5};
        QCOMPARE(PhotoPointSearch(point, wallNormal, userEye).find(cameras, depths), (std::vector<int>{3, 7}));
        // Beside the wall's corner, in front of it: every camera looks elsewhere.
        QCOMPARE(PhotoPointSearch({30, 0, 1}, wallNormal, userEye).find(cameras, depths), std::vector<int>());
        // On the far side of photograph 0, which looks away from it.
        const std::vector<int> behind = PhotoPointSearch({0, 0, 2}, wallNormal, userEye).find({cameras[0]}, {5});
        QVERIFY(behind.empty());
    }

    // Near before far, frontal before oblique, long focus before short; equal
    // footprints keep their order.
    void ranking_data()
    {
        QTest::addColumn<QVector<korm::Shotf>>("cameras");
        QTest::addColumn<std::vector<int>>("order");
        QTest::newRow("nearer first") << QVector<korm::Shotf>{offNormal(0, 8), offNormal(0, 4), offNormal(0, 6)}
                                      << std::vector<int>{1, 2, 0};
        QTest::newRow("frontal first") << QVector<korm::Shotf>{offNormal(60, 5), offNormal(10, 5), offNormal(-35, 5)}
                                       << std::vector<int>{1, 2, 0};
        QTest::newRow("longer focus first")
            << QVector<korm::Shotf>{offNormal(0, 5, 400), offNormal(0, 5, 1600), offNormal(0, 5, 800)}
            << std::vector<int>{1, 2, 0};
        // At 60 degrees a pixel covers twice the surface: half the distance
        // makes up for it, a little less than half beats it.
        QTest::newRow("near and oblique against far and frontal")
            << QVector<korm::Shotf>{offNormal(0, 8), offNormal(60, 3.9f), offNormal(0, 7)} << std::vector<int>{2, 1, 0};
        QTest::newRow("mirrored ties keep their order")
            << QVector<korm::Shotf>{offNormal(30, 5), offNormal(-30, 5), offNormal(0, 5.5f)}
            << std::vector<int>{2, 0, 1};
    }
    void ranking()
    {
        QFETCH(QVector<korm::Shotf>, cameras);
        QFETCH(std::vector<int>, order);
        const QVector<float> depths(cameras.size(), 0);
        QCOMPARE(PhotoPointSearch({0, 0, 0}, wallNormal, userEye).find(cameras, depths), order);
    }
};

TORVEX_REGISTER_TEST(tst_PhotoPointSearch);

#include "tst_PhotoPointSearch.moc"
