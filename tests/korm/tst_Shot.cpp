// The camera's geometry: where its image lies, its frame in world terms, and
// moving it into another frame.
#include "TestRegistry.h"

#include <korm/Shot.h>

#include <QTest>

#include <cmath>

using korm::Matrix44d;
using korm::Point3d;
using korm::Shotd;

// Qt Test keeps the columns of a data table as QVariants, so both types must be declared to the
// meta-type system before addColumn() and QFETCH can use them.
Q_DECLARE_METATYPE(korm::Matrix44d)
Q_DECLARE_METATYPE(korm::Point3d)

namespace {

// The tolerance is relative to the first argument but at least 1e-9: for a = 1000 it is 1e-6, for
// a = 0 it is 1e-9. A NaN on either side gives false, so it fails a check.
bool near(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a)); }

QString text(const Point3d &p) { return QStringLiteral("(%1, %2, %3)").arg(p.x).arg(p.y).arg(p.z); }

bool near(const Point3d &a, const Point3d &b) { return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z); }

// m applied to (x, y, z, w).
Point3d apply(const Matrix44d &m, const Point3d &p, double w)
{
    // The bottom row of m is left out and nothing is divided by it, so m should end in 0 0 0 1.
    // With w = 1 the translation column counts; with w = 0 p is a direction and the column drops
    // out.
    Point3d out;
    for (int r = 0; r < 3; ++r)
        out[r] = m(r, 0) * p.x + m(r, 1) * p.y + m(r, 2) * p.z + m(r, 3) * w;
    return out;
}

// Rotation by angle about a coordinate axis, as rows of a 4 x 4 matrix.
Matrix44d turn(int axis, double angle)
{
    // The other two axes in cyclic order make the turn right-handed: axis 2 gives a = 0 and b = 1,
    // so a quarter turn takes x to y.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    // Starts as the identity, so the row of the axis itself and the fourth row and column need no
    // writing.
    Matrix44d m;
    m(a, a) = std::cos(angle);
    m(a, b) = -std::sin(angle);
    m(b, a) = std::sin(angle);
    m(b, b) = std::cos(angle);
    return m;
}

// Maps p to scale * turning * p + translation. Only the 3 x 3 block is scaled; the bottom row
// stays as turning has it.
Matrix44d similarity(const Matrix44d &turning, double scale, const Point3d &translation)
{
    Matrix44d m = turning;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m(r, c) *= scale;
        m(r, 3) = translation[r];
    }
    return m;
}

}

// Qt Test runs each private slot as a test, once for every row added by the slot of the same name
// ending in _data.
class tst_Shot : public QObject {
    Q_OBJECT

private slots:
    void imageRectangle_data();
    void imageRectangle();
    void cameraToWorld_data();
    void cameraToWorld();
    void applySimilarity_data();
    void applySimilarity();
};

// The expected half extents follow from similar triangles, distance * pixels * pixel size / (2 *
// focal). In the second row the width gives 1 * 1000 * 0.01 / 20 = 0.5 and the height 1 * 500 *
// 0.02 / 20 = 0.5.
void tst_Shot::imageRectangle_data()
{
    QTest::addColumn<double>("focal");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("pixelWidth");
    QTest::addColumn<double>("pixelHeight");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("halfWidth");
    QTest::addColumn<double>("halfHeight");

    QTest::newRow("pixel units") << 1000.0 << 1000 << 500 << 1.0 << 1.0 << 2.0 << 1.0 << 0.5;
    QTest::newRow("millimetres, non-square pixels") << 10.0 << 1000 << 500 << 0.01 << 0.02 << 1.0 << 0.5 << 0.5;
    QTest::newRow("portrait, far") << 500.0 << 300 << 400 << 1.0 << 1.0 << 10.0 << 3.0 << 4.0;
}

void tst_Shot::imageRectangle()
{
    QFETCH(double, focal);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, pixelWidth);
    QFETCH(double, pixelHeight);
    QFETCH(double, distance);
    QFETCH(double, halfWidth);
    QFETCH(double, halfHeight);

    Shotd c;
    c.FocalMm = focal;
    c.ViewportPx = {width, height};
    c.PixelSizeMm = {pixelWidth, pixelHeight};
    // Neither the principal point nor the pose moves the rectangle in the camera frame.
    c.CenterPx = {17, 3};
    c.viewpoint = {5, 6, 7};
    c.rotation = turn(1, 0.3);

    const std::array<Point3d, 4> corners = c.imageRectangle(distance);
    // Clockwise from the top left with y up. The camera looks along -z, so the image plane lies at
    // a negative z.
    const Point3d expected[4] = {{-halfWidth, halfHeight, -distance},
                                 {halfWidth, halfHeight, -distance},
                                 {halfWidth, -halfHeight, -distance},
                                 {-halfWidth, -halfHeight, -distance}};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(near(corners[i], expected[i]), qPrintable(QStringLiteral("corner %1 is %2, expected %3")
                                                               .arg(i)
                                                               .arg(text(corners[i]), text(expected[i]))));
}

void tst_Shot::cameraToWorld_data()
{
    QTest::addColumn<Matrix44d>("rotation");
    QTest::addColumn<Point3d>("viewpoint");

    QTest::newRow("identity at origin") << Matrix44d() << Point3d();
    QTest::newRow("identity moved") << Matrix44d() << Point3d(1, -2, 3);
    // Here and in the next row the rotation differs from its transpose, so a mix-up of the two
    // directions shows, which the identity rows cannot reveal.
    QTest::newRow("quarter turn about z") << turn(2, M_PI / 2) << Point3d(10, 0, -4);
    QTest::newRow("general turn") << turn(0, 0.4) * turn(1, -1.1) * turn(2, 2.5) << Point3d(-3.5, 7.25, 0.125);
}

void tst_Shot::cameraToWorld()
{
    QFETCH(Matrix44d, rotation);
    QFETCH(Point3d, viewpoint);

    Shotd c;
    c.rotation = rotation;
    c.viewpoint = viewpoint;
    const Matrix44d m = c.cameraToWorld();

    // The camera's origin must land on the viewpoint, which fixes the translation column.
    QVERIFY2(near(apply(m, {}, 1), viewpoint), qPrintable(text(apply(m, {}, 1))));
    for (int axis = 0; axis < 3; ++axis) {
        Point3d unit;
        unit[axis] = 1;
        // A camera axis in world terms is the matching row of the rotation, so the 3 x 3 block of
        // m must be the rotation's transpose. The zero weight keeps the viewpoint out.
        const Point3d row(rotation(axis, 0), rotation(axis, 1), rotation(axis, 2));
        QVERIFY2(near(apply(m, unit, 0), row), qPrintable(QStringLiteral("axis %1").arg(axis)));
    }
    // apply() does not read the bottom row, so it is checked by itself.
    QCOMPARE(m(3, 0), 0.0);
    QCOMPARE(m(3, 1), 0.0);
    QCOMPARE(m(3, 2), 0.0);
    QCOMPARE(m(3, 3), 1.0);

    // It undoes the world-to-camera mapping q = R (p - C).
    const Point3d world(0.5, -8, 2);
    // The viewpoint is already subtracted, hence the weight 0. For the row "identity moved" this
    // gives (-0.5, -6, -1), and adding (1, -2, 3) leads back to world.
    const Point3d inCamera = apply(rotation, world - viewpoint, 0);
    QVERIFY2(near(apply(m, inCamera, 1), world), qPrintable(text(apply(m, inCamera, 1))));
}

void tst_Shot::applySimilarity_data()
{
    QTest::addColumn<Matrix44d>("rotation");
    QTest::addColumn<Point3d>("viewpoint");
    QTest::addColumn<Matrix44d>("similarity");
    QTest::addColumn<Matrix44d>("expectedRotation");
    QTest::addColumn<Point3d>("expectedViewpoint");

    const Matrix44d turned = turn(0, 0.4) * turn(1, -1.1);
    QTest::newRow("identity") << turned << Point3d(1, 2, 3) << Matrix44d() << turned << Point3d(1, 2, 3);

    // Every element is divided by the scale, the carried fourth column too.
    Matrix44d carried = turned;
    carried(0, 3) = 4;
    Matrix44d halved = carried; // the 3 x 3 block stays
    halved(0, 3) = 2;
    halved(3, 3) = 0.5;
    // The viewpoint goes to 2 * (1, 2, 3) + (10, -20, 0.5) = (12, -16, 6.5).
    QTest::newRow("scale 2 and translation") << carried << Point3d(1, 2, 3)
                                             << similarity(Matrix44d(), 2, {10, -20, 0.5}) << halved
                                             << Point3d(12, -16, 6.5);

    // Turning the world by Q turns the camera's axes with it: R' = R Q^T.
    Matrix44d axes;
    axes(0, 0) = 0;
    axes(0, 1) = 1;
    axes(1, 0) = -1;
    axes(1, 1) = 0;
    axes(3, 3) = 1.0 / 3;
    // The quarter turn takes (1, 0, 0) to (0, 1, 0); times 3 and moved by (1, 2, 3) that is (1, 5,
    // 3). The corner element 1 / 3 is the 1 of the identity divided by the scale.
    QTest::newRow("quarter turn, scale 3") << Matrix44d() << Point3d(1, 0, 0)
                                           << similarity(turn(2, M_PI / 2), 3, {1, 2, 3}) << axes
                                           << Point3d(1, 5, 3);

    // The viewpoint is a projective point: a bottom row other than 0 0 0 1 divides it.
    Matrix44d projective;
    projective(3, 3) = 2;
    Matrix44d stretched;
    stretched(3, 3) = 2;
    // The weight 2 halves (4, -6, 8) to (2, -3, 4). The 3 x 3 block has scale 1, so the rotation
    // changes only in its corner element.
    QTest::newRow("projective weight") << Matrix44d() << Point3d(4, -6, 8) << projective << stretched
                                       << Point3d(2, -3, 4);
}

void tst_Shot::applySimilarity()
{
    QFETCH(Matrix44d, rotation);
    QFETCH(Point3d, viewpoint);
    QFETCH(Matrix44d, similarity);
    QFETCH(Matrix44d, expectedRotation);
    QFETCH(Point3d, expectedViewpoint);

    Shotd c;
    // Distinct values in the intrinsics let the comparison at the end notice if one of them is
    // changed or swapped.
    c.FocalMm = 1234;
    c.ViewportPx = {640, 480};
    c.PixelSizeMm = {0.5, 0.25};
    c.CenterPx = {300, 200};
    c.distortionK = {0.1, 0.2, 0, 0};
    c.rotation = rotation;
    c.viewpoint = viewpoint;
    Shotd moved = c;
    moved.applySimilarity(similarity);

    QVERIFY2(near(moved.viewpoint, expectedViewpoint), qPrintable(text(moved.viewpoint)));
    // All 16 elements are compared, since the fourth column and the corner element change with the
    // scale as well.
    for (int i = 0; i < 16; ++i)
        QVERIFY2(near(moved.rotation[i], expectedRotation[i]),
                 qPrintable(QStringLiteral("rotation[%1] is %2, expected %3")
                                .arg(i)
                                .arg(moved.rotation[i])
                                .arg(expectedRotation[i])));

    // The intrinsics stay as they were.
    Shotd intrinsics = moved;
    // With the old pose put back, one comparison of the whole camera covers the remaining fields.
    intrinsics.rotation = c.rotation;
    intrinsics.viewpoint = c.viewpoint;
    QVERIFY(intrinsics == c);
}

TORVEX_REGISTER_TEST(tst_Shot);

#include "tst_Shot.moc"
