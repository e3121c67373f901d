// The sample's CPU renderer: a triangle lands where the camera model puts it
// (x right, y up, first row at the top), colours blend across it, the nearest
// surface wins, and surfaces reaching behind the camera are cut, not smeared.
#include "TestRegistry.h"

#include <SampleCameras.h>
#include <SoftwareRenderer.h>

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(korm::Shotd)
Q_DECLARE_METATYPE(korm::Point3d)

namespace {

constexpr QRgb background = 0xff000000;

korm::Shotd pinhole(int width, int height, double focal)
{
    korm::Shotd camera;
    camera.FocalMm = focal;
    camera.ViewportPx = {width, height};
    camera.PixelSizeMm = {1, 1};
    camera.CenterPx = {width / 2.0, height / 2.0};
    return camera;
}

// Appends a small triangle of one colour centred on c, facing the z axis.
void addTriangle(tessary::InputModel &mesh, const korm::Point3f &c, float size, std::array<quint8, 4> colour)
{
    const quint32 first = quint32(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(), {korm::Point3f(c.x - size, c.y - size, c.z),
                                                 korm::Point3f(c.x + size, c.y - size, c.z),
                                                 korm::Point3f(c.x, c.y + size, c.z)});
    mesh.colours.insert(mesh.colours.end(), {colour, colour, colour});
    mesh.faces.insert(mesh.faces.end(), {first, first + 1, first + 2});
}

}

class tst_SoftwareRenderer : public QObject {
    Q_OBJECT

private slots:
    void placesTrianglesAsTheCameraModelSays_data();
    void placesTrianglesAsTheCameraModelSays();
    void blendsVertexColours();
    void nearerSurfaceWins();
    void cutsSurfacesBehindTheCamera();
};

void tst_SoftwareRenderer::placesTrianglesAsTheCameraModelSays_data()
{
    QTest::addColumn<korm::Shotd>("camera");
    QTest::addColumn<korm::Point3d>("world");
    QTest::addColumn<QPoint>("pixel");

    // Identity camera: focal 100 px, principal point (100, 50) in a 200 x 100 picture.
    QTest::newRow("up right") << pinhole(200, 100, 100) << korm::Point3d(1, 0.5, -5) << QPoint(120, 40);
    QTest::newRow("down left") << pinhole(200, 100, 100) << korm::Point3d(-1, -0.5, -5) << QPoint(80, 60);
    // Looking east from (0, 2, 0): south (+z) is on the right, up is up.
    const korm::Shotd east = SampleCameras::lookAt({0, 2, 0}, {10, 2, 0}, 100, 200, 100);
    QTest::newRow("east, south is right") << east << korm::Point3d(10, 2, 2) << QPoint(120, 50);
    QTest::newRow("east, higher is up") << east << korm::Point3d(10, 3, 0) << QPoint(100, 40);
}

void tst_SoftwareRenderer::placesTrianglesAsTheCameraModelSays()
{
    QFETCH(korm::Shotd, camera);
    QFETCH(korm::Point3d, world);
    QFETCH(QPoint, pixel);

    double x, y, depth;
    QVERIFY(SoftwareRenderer::project(camera, world, x, y, depth));
    QVERIFY2(std::fabs(x - pixel.x()) < 1e-9 && std::fabs(y - pixel.y()) < 1e-9,
             qPrintable(QStringLiteral("projected to %1, %2").arg(x).arg(y)));

    // A tiny triangle facing the camera, drawn where it projects and nowhere mirrored.
    tessary::InputModel mesh;
    const korm::Shotd &c = camera;
    const korm::Point3d right(c.rotation(0, 0), c.rotation(0, 1), c.rotation(0, 2));
    const korm::Point3d up(c.rotation(1, 0), c.rotation(1, 1), c.rotation(1, 2));
    const double s = 0.05 * depth;
    const korm::Point3d corners[3] = {world - right * s - up * s, world + right * s - up * s, world + up * s};
    for (const korm::Point3d &p : corners)
        mesh.positions.emplace_back(float(p.x), float(p.y), float(p.z));
    mesh.colours.assign(3, {255, 0, 0, 255});
    mesh.faces = {0, 1, 2};
    SoftwareRenderer renderer(200, 100, background);
    renderer.render(mesh, camera);
    QCOMPARE(renderer.image().pixel(pixel), qRgb(255, 0, 0));
    QCOMPARE(renderer.image().pixel(200 - 1 - pixel.x(), 100 - 1 - pixel.y()), background);
    QVERIFY(std::fabs(renderer.depthAt(pixel.x(), pixel.y()) - depth) < 1e-3 * depth);
    QVERIFY(std::isinf(renderer.depthAt(0, 0)));
}

void tst_SoftwareRenderer::blendsVertexColours()
{
    tessary::InputModel mesh;
    mesh.positions = {{-2, -2, -4}, {2, -2, -4}, {0, 2, -4}};
    mesh.colours = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    mesh.faces = {0, 1, 2};
    SoftwareRenderer renderer(100, 100, background);
    renderer.render(mesh, pinhole(100, 100, 100));
    // Vertices at (0, 100), (100, 100) and (50, 0): each corner shows its own colour.
    const QColor nearRed = renderer.image().pixelColor(5, 96), nearGreen = renderer.image().pixelColor(94, 96);
    const QColor nearBlue = renderer.image().pixelColor(50, 4);
    QVERIFY(nearRed.red() > 200 && nearRed.green() < 40 && nearRed.blue() < 40);
    QVERIFY(nearGreen.green() > 200 && nearGreen.red() < 40);
    QVERIFY(nearBlue.blue() > 200 && nearBlue.red() < 40);
    // The centroid (50, 66.7) is an even blend.
    const QColor middle = renderer.image().pixelColor(50, 66);
    for (int channel : {middle.red(), middle.green(), middle.blue()})
        QVERIFY2(std::abs(channel - 85) < 8, qPrintable(middle.name()));
}

void tst_SoftwareRenderer::nearerSurfaceWins()
{
    for (bool nearFirst : {true, false}) {
        tessary::InputModel mesh;
        const std::array<quint8, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255};
        if (nearFirst)
            addTriangle(mesh, {0, 0, -3}, 0.5f, blue);
        addTriangle(mesh, {0, 0, -5}, 2.0f, red);
        if (!nearFirst)
            addTriangle(mesh, {0, 0, -3}, 0.5f, blue);
        SoftwareRenderer renderer(100, 100, background);
        renderer.render(mesh, pinhole(100, 100, 100));
        QCOMPARE(renderer.image().pixel(50, 50), qRgb(0, 0, 255));
        QVERIFY(std::fabs(renderer.depthAt(50, 50) - 3) < 1e-3);
        // Outside the near triangle the far one shows.
        QCOMPARE(renderer.image().pixel(50, 85), qRgb(255, 0, 0));
    }
}

void tst_SoftwareRenderer::cutsSurfacesBehindTheCamera()
{
    // A ground triangle below the camera reaching far behind it: only what lies
    // in front is drawn, below the horizon.
    tessary::InputModel mesh;
    mesh.positions = {{-50, -1, 20}, {50, -1, 20}, {0, -1, -60}};
    mesh.colours.assign(3, {0, 200, 0, 255});
    mesh.faces = {0, 1, 2};
    SoftwareRenderer renderer(100, 100, background);
    renderer.render(mesh, pinhole(100, 100, 50));
    QCOMPARE(renderer.image().pixel(50, 95), qRgb(0, 200, 0));
    QCOMPARE(renderer.image().pixel(50, 45), background);
    QCOMPARE(renderer.image().pixel(5, 5), background);
    // Straight down at the bottom row the ground is 1 / (49.5 / 50) ahead, about 1 m.
    QVERIFY(std::fabs(renderer.depthAt(50, 99) - 50.0 / 49.5) < 0.02);
}

TORVEX_REGISTER_TEST(tst_SoftwareRenderer);
#include "tst_SoftwareRenderer.moc"
