/*
 * Checks the geometry a Frustum derives from a projection, a modelview and a viewport, and the
 * screen-space error that FrustumMetric computes from the same input. Most expectations are worked
 * out by hand for one simple view, 90 degrees wide and high with the eye at the origin; oblique or
 * shifted views then show that the results do not depend on that symmetry. The small helpers build
 * a frustum in one step and convert between the two vector types, so that the tests can compare in
 * QVector3D.
 */
#include "TestRegistry.h"
#include "ViewMatrices.h"

#include <Frustum.h>
#include <FrustumMetric.h>

#include <QRect>
#include <QTest>
#include <QVector3D>

#include <cmath>

using ViewMatrices::Matrix;
using tessary::Frustum;

namespace {

const float root2 = std::sqrt(2.0f);

// Gives a frustum that has been through setView() and then update(), in that order, so the tests
// can read planes, viewPoint and resolution straight away.
Frustum frustumOf(const Matrix &projection, const Matrix &modelview, const QRect &viewport)
{
    const int values[4] = {viewport.x(), viewport.y(), viewport.width(), viewport.height()};
    Frustum frustum;
    frustum.setView(projection.data(), modelview.data(), values);
    frustum.update();
    return frustum;
}

// 90 degrees each way from the origin down -z, depth 1 to 10: the left plane is
// x = z, the bottom y = z, and a pixel at distance 1 is sqrt(2) / 100 wide.
Frustum rightAngleView()
{
    return frustumOf(ViewMatrices::perspective(90, 1, 1, 10), ViewMatrices::identity(), QRect(0, 0, 100, 100));
}

QVector3D vector(const korm::Point3f &p)
{
    return {p.x, p.y, p.z};
}

korm::Point3f point(const QVector3D &v)
{
    return {v.x(), v.y(), v.z()};
}

// The tolerance is absolute up to length 1 and relative beyond it: for the far corner (-10, -10,
// -10), of length 17.3, it is about 0.0017. This allows for float rounding that grows with the
// coordinates.
bool near(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() <= 1e-4f * std::max(1.0f, b.length());
}

// Signed distance of p from a plane, positive inside.
float inside(const Frustum::Plane &plane, const korm::Point3f &p)
{
    // The offset is subtracted, so it is the plane's distance from the origin along the normal.
    // For the near plane of rightAngleView(), normal (0, 0, -1) and offset 1, the point (0, 0, -5)
    // gives 5 - 1 = 4. The result is a true distance only while the normal has unit length.
    return plane.normal.x * p.x + plane.normal.y * p.y + plane.normal.z * p.z - plane.offset;
}

// A sphere centre beyond the left plane of rightAngleView() by the distance.
QVector3D beyondLeft(float distance)
{
    // (-5, 0, -5) lies on the plane x = z. The distance from that plane is (x - z) / sqrt(2), so a
    // step of distance * sqrt(2) along x moves the point off it by exactly the distance.
    return {-5 - distance * root2, 0, -5};
}

}

class TestFrustum : public QObject {
    Q_OBJECT
private slots:
    void unproject_data()
    {
        QTest::addColumn<Matrix>("projection");
        QTest::addColumn<Matrix>("modelview");
        QTest::addColumn<QRect>("viewport");
        QTest::addColumn<QVector3D>("window");
        QTest::addColumn<QVector3D>("expected");

        // Half the width is 2, so device x 0.5 becomes x = 1, and half way between the depths 1
        // and 3 is z = -2.
        const Matrix box = ViewMatrices::ortho(-2, 2, -1, 1, 1, 3);
        const Matrix eye = ViewMatrices::identity();
        const Matrix lens = ViewMatrices::perspective(90, 1, 1, 10);
        // Three quarters across, half way up, half way deep: (0.5, 0, 0) in
        // device coordinates.
        QTest::newRow("ortho") << box << eye << QRect(10, 20, 200, 100) << QVector3D(160, 70, 0.5f)
                               << QVector3D(1, 0, -2);
        // The result is in model coordinates: the modelview moves the model by -5, so undoing it
        // turns z = -2 into 3.
        QTest::newRow("ortho, moved model") << box << ViewMatrices::translation(0, 0, -5) << QRect(10, 20, 200, 100)
                                            << QVector3D(160, 70, 0.5f) << QVector3D(1, 0, 3);
        // Window depth 0 is the near plane at distance 1, where the view reaches 1 to each side;
        // on the far plane at distance 10 it reaches 10, hence the corner row below.
        QTest::newRow("perspective, near right") << lens << eye << QRect(0, 0, 100, 100) << QVector3D(100, 50, 0)
                                                 << QVector3D(1, 0, -1);
        QTest::newRow("perspective, far centre") << lens << eye << QRect(0, 0, 100, 100) << QVector3D(50, 50, 1)
                                                 << QVector3D(0, 0, -10);
        QTest::newRow("perspective, far corner") << lens << eye << QRect(0, 0, 100, 100) << QVector3D(0, 0, 1)
                                                 << QVector3D(-10, -10, -10);
    }

    void unproject()
    {
        QFETCH(Matrix, projection);
        QFETCH(Matrix, modelview);
        QFETCH(QRect, viewport);
        QFETCH(QVector3D, window);
        QFETCH(QVector3D, expected);

        const Frustum frustum = frustumOf(projection, modelview, viewport);
        const QVector3D actual = vector(frustum.unproject(window.x(), window.y(), window.z()));
        QVERIFY2(near(actual, expected), qPrintable(QString("got %1 %2 %3").arg(actual.x()).arg(actual.y()).arg(actual.z())));
    }

    void setViewTransposes()
    {
        const Frustum frustum = frustumOf(ViewMatrices::perspective(90, 1, 1, 10),
                                          ViewMatrices::translation(1, 2, 3), QRect(0, 0, 100, 100));
        // The input arrays are column-major, with the translation in elements 12 to 14, while the
        // accessor takes row, then column; without the transposition these values would be found
        // at (3, 0) and (3, 2).
        QCOMPARE(frustum.modelview(0, 3), 1.0f);
        QCOMPARE(frustum.modelview(2, 3), 3.0f);
        QCOMPARE(frustum.projection(3, 2), -1.0f);
        // Row 3 of the projection is (0, 0, -1, 0) and column 3 of the modelview is (1, 2, 3, 1),
        // so projection times modelview gives -3. The product in the other order would give a
        // different value.
        QCOMPARE(frustum.combined(3, 3), -3.0f);
    }

    void rightAnglePlanes_data()
    {
        QTest::addColumn<int>("plane");
        QTest::addColumn<QVector3D>("normal");
        QTest::addColumn<float>("offset");

        QTest::newRow("bottom") << int(Frustum::Bottom) << QVector3D(0, 1, -1) / root2 << 0.0f;
        QTest::newRow("right") << int(Frustum::Right) << QVector3D(-1, 0, -1) / root2 << 0.0f;
        QTest::newRow("top") << int(Frustum::Top) << QVector3D(0, -1, -1) / root2 << 0.0f;
        QTest::newRow("left") << int(Frustum::Left) << QVector3D(1, 0, -1) / root2 << 0.0f;
        // Inside means -z - 1 > 0, that is z below -1. The far plane faces the other way: z + 10 >
        // 0.
        QTest::newRow("near") << int(Frustum::Near) << QVector3D(0, 0, -1) << 1.0f;
        QTest::newRow("far") << int(Frustum::Far) << QVector3D(0, 0, 1) << -10.0f;
    }

    void rightAnglePlanes()
    {
        QFETCH(int, plane);
        QFETCH(QVector3D, normal);
        QFETCH(float, offset);

        const Frustum::Plane &actual = rightAngleView().planes[plane];
        QVERIFY(near(vector(actual.normal), normal));
        QVERIFY(std::abs(actual.offset - offset) < 1e-4f);
    }

    // A point beyond one side of an oblique view is outside that plane only;
    // the middle of the view is inside all six, whose normals are unit length.
    void planesPointInward_data()
    {
        QTest::addColumn<int>("plane");
        QTest::addColumn<QVector3D>("window");

        // The viewport spans x 30 to 230 and y 40 to 140, so each of the four side points lies 5
        // pixels past one edge and well within the others.
        QTest::newRow("bottom") << int(Frustum::Bottom) << QVector3D(130, 35, 0.5f);
        QTest::newRow("right") << int(Frustum::Right) << QVector3D(235, 60, 0.5f);
        QTest::newRow("top") << int(Frustum::Top) << QVector3D(130, 145, 0.5f);
        QTest::newRow("left") << int(Frustum::Left) << QVector3D(25, 60, 0.5f);
        QTest::newRow("near") << int(Frustum::Near) << QVector3D(130, 60, -0.1f);
        // With depths 1 to 10, window depth 1.1 is about 100 units from the eye. From about 1.11
        // on the point would flip behind the eye and land outside other planes as well, so this
        // value has little room to grow.
        QTest::newRow("far") << int(Frustum::Far) << QVector3D(130, 60, 1.1f);
    }

    void planesPointInward()
    {
        QFETCH(int, plane);
        QFETCH(QVector3D, window);

        // Replacing the four x and z entries of the rotation part leaves the translation in
        // elements 12 to 14 as it is.
        Matrix modelview = ViewMatrices::translation(1, 2, -5);
        // A quarter turn about y, so that the planes are not the axis-aligned ones.
        modelview[0] = 0, modelview[2] = -1, modelview[8] = 1, modelview[10] = 0;
        const Frustum frustum = frustumOf(ViewMatrices::perspective(60, 2, 1, 10), modelview, QRect(30, 40, 200, 100));
        const korm::Point3f middle = frustum.unproject(130, 90, 0.5f);
        const korm::Point3f beyond = frustum.unproject(window.x(), window.y(), window.z());
        for (int i = 0; i < Frustum::PlaneCount; ++i) {
            const Frustum::Plane &p = frustum.planes[i];
            QVERIFY(std::abs(vector(p.normal).length() - 1) < 1e-5f);
            QVERIFY(inside(p, middle) > 0);
            // Demands both directions at once: the point is outside the named plane and not
            // outside any of the other five, which would catch planes stored in the wrong order.
            QCOMPARE(inside(p, beyond) < 0, i == plane);
        }
    }

    void viewPoint()
    {
        const Frustum frustum = frustumOf(ViewMatrices::perspective(60, 2, 1, 10), ViewMatrices::translation(1, 2, -5),
                                          QRect(0, 0, 100, 100));
        // Without a rotation the eye sits at the negated translation, the point that the modelview
        // maps to the origin.
        QVERIFY(near(vector(frustum.viewPoint), QVector3D(-1, -2, 5)));
    }

    void resolution_data()
    {
        QTest::addColumn<float>("fovy");
        QTest::addColumn<float>("aspect");
        QTest::addColumn<QRect>("viewport");
        QTest::addColumn<float>("expected");

        // 2 tan(fovx / 2) cos(fovy / 2) / width.
        QTest::newRow("90 degrees, square") << 90.0f << 1.0f << QRect(0, 0, 100, 100) << root2 / 100;
        // tan(fovx / 2) is 2 tan(30) = 1.1547 and cos(30) is 0.8660; their product is 1, so the
        // result is 2 / 200 = 0.01. The viewport's origin and the translation used in the test
        // must not change it.
        QTest::newRow("60 degrees, twice as wide") << 60.0f << 2.0f << QRect(15, 25, 200, 100) << 0.01f;
    }

    void resolution()
    {
        QFETCH(float, fovy);
        QFETCH(float, aspect);
        QFETCH(QRect, viewport);
        QFETCH(float, expected);

        const Frustum frustum = frustumOf(ViewMatrices::perspective(fovy, aspect, 1, 10),
                                          ViewMatrices::translation(3, -2, -7), viewport);
        QVERIFY2(std::abs(frustum.resolution - expected) < 1e-5f * expected, qPrintable(QString::number(frustum.resolution)));
    }

    void outside_data()
    {
        QTest::addColumn<QVector3D>("center");
        QTest::addColumn<float>("radius");
        QTest::addColumn<float>("expected");

        QTest::newRow("in the middle") << QVector3D(0, 0, -5) << 1.0f << 0.0f;
        QTest::newRow("behind the left plane by less than the radius") << beyondLeft(0.5f) << 1.0f << 0.0f;
        // The centre is 3 beyond the plane and the radius takes off 1, leaving 2. A sphere that
        // still reaches over the plane gives 0, not a negative value.
        QTest::newRow("behind the left plane by 3") << beyondLeft(3) << 1.0f << 2.0f;
        // 3 / sqrt(2) beyond the left plane, 1 / sqrt(2) beyond the bottom one.
        QTest::newRow("beyond two planes") << QVector3D(-8, -6, -5) << 0.5f << 3 / root2 - 0.5f;
        // The near and far planes do not count: this sphere is 10 beyond the far plane and the
        // next one 0.5 before the near plane, both by more than their radius, and yet the result
        // is 0.
        QTest::newRow("beyond the far plane") << QVector3D(0, 0, -20) << 1.0f << 0.0f;
        QTest::newRow("before the near plane") << QVector3D(0, 0, -0.5f) << 0.1f << 0.0f;
    }

    void outside()
    {
        QFETCH(QVector3D, center);
        QFETCH(float, radius);
        QFETCH(float, expected);

        const float actual = rightAngleView().outside(point(center), radius);
        QVERIFY2(std::abs(actual - expected) < 1e-4f, qPrintable(QString::number(actual)));
    }

    void metric_data()
    {
        QTest::addColumn<QVector3D>("center");
        QTest::addColumn<float>("radius");
        QTest::addColumn<float>("error");
        QTest::addColumn<bool>("culling");
        QTest::addColumn<float>("expected");
        QTest::addColumn<bool>("visible");

        // The expected metric is error / (pixel * distance), where pixel is the resolution of this
        // view and distance runs from the eye to the sphere's surface. In the first row that is 10
        // - 1 = 9, giving about 0.79.
        const float pixel = root2 / 100;
        const float leftDistance = beyondLeft(3).length() - 1;
        QTest::newRow("in view") << QVector3D(0, 0, -10) << 1.0f << 0.1f << true << 0.1f / (pixel * 9) << true;
        // The distance would be 1 - 2 = -1 here and 0.05 in the next row; both are raised to 0.1,
        // so the metric stays positive and finite.
        QTest::newRow("eye inside the sphere") << QVector3D(0, 0, -1) << 2.0f << 1.0f << true << 1 / (pixel * 0.1f)
                                               << true;
        QTest::newRow("surface nearer than 0.1") << QVector3D(0, 0, -2) << 1.95f << 1.0f << true
                                                 << 1 / (pixel * 0.1f) << true;
        QTest::newRow("just behind the left plane") << beyondLeft(0.5f) << 1.0f << 1.0f << true
                                                    << 1 / (pixel * (beyondLeft(0.5f).length() - 1)) << true;
        // Culling does not give 0 but a thousandth of the usual value, so spheres out of view
        // still rank among themselves by error and distance.
        QTest::newRow("outside, culled") << beyondLeft(3) << 1.0f << 1.0f << true
                                         << 1 / (pixel * leftDistance) / 1000 << false;
        QTest::newRow("outside, no culling") << beyondLeft(3) << 1.0f << 1.0f << false << 1 / (pixel * leftDistance)
                                             << true;
        QTest::newRow("beyond the far plane") << QVector3D(0, 0, -20) << 1.0f << 1.0f << true << 1 / (pixel * 19)
                                              << true;
    }

    void metric()
    {
        QFETCH(QVector3D, center);
        QFETCH(float, radius);
        QFETCH(float, error);
        QFETCH(bool, culling);
        QFETCH(float, expected);
        QFETCH(bool, visible);

        const Matrix projection = ViewMatrices::perspective(90, 1, 1, 10);
        const Matrix modelview = ViewMatrices::identity();
        const int viewport[4] = {0, 0, 100, 100};
        tessary::FrustumMetric metric;
        metric.culling = culling;
        metric.getView(projection.data(), modelview.data(), viewport);
        // Starts as the opposite of what is expected, so a metric() that leaves the flag untouched
        // fails.
        bool seen = !visible;
        const float actual = metric.metric(point(center), radius, error, seen);
        // The tolerance is relative because the culled row expects only about 0.0074, for which a
        // fixed bound of 1e-4 would be loose.
        QVERIFY2(std::abs(actual - expected) < 1e-4f * expected, qPrintable(QString::number(actual)));
        QCOMPARE(seen, visible);
        QCOMPARE(metric.baseError(), 0.0f);
    }
};

TORVEX_REGISTER_TEST(TestFrustum);
#include "tst_Frustum.moc"
