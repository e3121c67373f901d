// Loading and drawing of polygon models. The drawing runs in an offscreen
// compatibility context under a real display (Xvfb) and checks the pixels.
#include "GlView.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <models/PolyModel3D.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

using GlView::background;
using GlView::side;

// Returns the full path, or an empty string when the write fails, so the result can go straight
// into load().
QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &content)
{
    const QString path = folder.filePath(name);
    return TestFiles::writeFile(path, content) ? path : QString();
}

// A negative faces leaves the face element out, while 0 still declares an empty one. With flags,
// vertices and faces both end in an integer, where the tests use 1 for deleted. Body rows must
// keep the header's order: position, colour, flags.
QByteArray plyHeader(int vertices, bool color, int faces = -1, bool flags = false)
{
    QByteArray h = "ply\nformat ascii 1.0\nelement vertex " + QByteArray::number(vertices)
                 + "\nproperty float x\nproperty float y\nproperty float z\n";
    if (color)
        h += "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    if (flags)
        h += "property int flags\n";
    if (faces >= 0)
        h += "element face " + QByteArray::number(faces) + "\nproperty list uchar int vertex_indices\n"
           + (flags ? "property int flags\n" : "");
    return h + "end_header\n";
}

// Renders and checks that the model leaves no client array on and no GL error.
void renderClean(PolyModel3D &model, OffscreenFrame &frame)
{
    model.render();
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
    QVERIFY(!glIsEnabled(GL_VERTEX_ARRAY));
    QVERIFY(!glIsEnabled(GL_COLOR_ARRAY));
    QVERIFY(!glIsEnabled(GL_NORMAL_ARRAY));
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    // Drawing points changes the point size, so render() has to put it back to the GL default of
    // 1.
    QCOMPARE(size, 1.0f);
    // The read-back comes last and fills the pixels that the callers then check through at() and
    // count().
    QVERIFY(frame.readBack());
}

}

class TestPolyModel3D : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs once before the other slots. The context stays current afterwards, so they all draw
        // into this one frame; if this fails, Qt Test runs none of them.
        QVERIFY2(GlView::create(frame_), "no OpenGL context with a framebuffer object");
    }

    void missingFile()
    {
        PolyModel3D model;
        // The spy is connected before load(), so a signal sent from within the call is counted
        // too.
        QSignalSpy loaded(&model, &Model3D::headerLoaded);
        QVERIFY(!model.load(QStringLiteral("/nonexistent/model.ply")));
        QCOMPARE(loaded.count(), 0);
    }

    // An existing file always loads; a reader's failure is reported on the
    // debug stream and what it read is kept.
    void loads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("vertices");
        QTest::newRow("capital suffix") << "MODEL.PLY" << plyHeader(2, false) + "0 0 0\n1 1 1\n" << QString() << 2;
        QTest::newRow("last three letters") << "model.stlply" << plyHeader(1, false) + "0 0 0\n" << QString() << 1;
        // The header promises three vertices, but the second breaks off after two coordinates, so
        // only the first is kept.
        QTest::newRow("truncated") << "cut.ply" << plyHeader(3, false) + "0 0 0\n1 1" << "Unespected eof" << 1;
        QTest::newRow("unknown type") << "model.txt" << QByteArray("0 0 0\n") << "Unknown type" << 0;
        QTest::newRow("no keyword") << "model.off" << QByteArray("3 1 0\n") << "Invalid file: OFF file should have in the "
                                                                                 "first line the OFF keyword as a first token"
                                    << 0;
    }

    void loads()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(int, vertices);
        QTemporaryDir folder;
        PolyModel3D model;
        QSignalSpy loaded(&model, &Model3D::headerLoaded);
        // An announced message that does not arrive fails the test, so this also checks that the
        // reader reports the failure. The text must match exactly, spelling included.
        if (!message.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
        QVERIFY(model.load(writeFile(folder, name, content)));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(model.polyMesh().vertexCount, vertices);
    }

    void bounds()
    {
        QTemporaryDir folder;
        PolyModel3D model;
        // The two vertices that count span (1, 2, -1) to (3, 6, 3). The centre is (2, 4, 1) and
        // the radius half the diagonal, sqrt(4 + 16 + 16) / 2 = 3.
        QVERIFY(model.load(writeFile(folder, "box.ply", plyHeader(3, false, -1, true) + "1 2 3 0\n3 6 -1 0\n100 100 100 1\n")));
        QCOMPARE(model.center(), korm::Point3f(2, 4, 1)); // the deleted vertex is left out
        QCOMPARE(model.radius(), 3.0f);

        // A scanner's missing point leaves the box to the other points.
        QTest::ignoreMessage(QtDebugMsg, "1 vertices with non-finite coordinates dropped");
        PolyModel3D holey;
        QVERIFY(holey.load(writeFile(folder, "holes.ply", plyHeader(3, false) + "nan nan nan\n1 2 3\n3 6 -1\n")));
        QCOMPARE(holey.center(), korm::Point3f(2, 4, 1));
        QCOMPARE(holey.radius(), 3.0f);

        QTest::ignoreMessage(QtDebugMsg, "Unknown type");
        PolyModel3D empty;
        QVERIFY(empty.load(writeFile(folder, "empty.xyz", "")));
        QCOMPARE(empty.center(), korm::Point3f(0, 0, 0));
        // Without vertices the radius is that of a cube from -1 to 1 about the origin, not zero.
        QCOMPARE(empty.radius(), std::sqrt(3.0f));
    }

    // Two triangles, red on the left and green on the right, in an orthographic view.
    void drawsTriangles()
    {
        QTemporaryDir folder;
        PolyModel3D model;
        const QByteArray body = "-0.9 -0.9 -2 255 0 0\n-0.1 -0.9 -2 255 0 0\n-0.5 0.9 -2 255 0 0\n"
                                "0.1 -0.9 -2 0 255 0\n0.9 -0.9 -2 0 255 0\n0.5 0.9 -2 0 255 0\n"
                                "3 0 1 2\n3 3 4 5\n";
        QVERIFY(model.load(writeFile(folder, "two.ply", plyHeader(6, true, 2) + body)));
        GlView::begin(false);
        renderClean(model, frame_);
        // The view maps x to pixel (x + 1) * 32, so the triangles' middles at -0.5 and 0.5 fall on
        // columns 16 and 48. Column 32 lies in the gap between them, and the last two samples are
        // above the slanted sides.
        QCOMPARE(frame_.at(16, 26), QColor(255, 0, 0));
        QCOMPARE(frame_.at(48, 26), QColor(0, 255, 0));
        QCOMPARE(frame_.at(32, 32), background);
        QCOMPARE(frame_.at(2, 62), background);
        QCOMPARE(frame_.at(61, 61), background);
    }

    // Before its mesh arrives (a download under way) a model draws nothing.
    void emptyModelDrawsNothing()
    {
        PolyModel3D model;
        GlView::begin(false);
        renderClean(model, frame_);
        QCOMPARE(frame_.count(background), side * side);
    }

    void deletedFacesDrawNothing()
    {
        QTemporaryDir folder;
        PolyModel3D model;
        // Only the face carries the deleted flag; its vertices do not. Drawn, the triangle would
        // fill the middle of the view, and the untouched background also shows that the vertices
        // are not drawn as points instead.
        QVERIFY(model.load(writeFile(folder, "gone.ply",
                                     plyHeader(3, false, 1, true) + "-1 -1 -2 0\n1 -1 -2 0\n0 1 -2 0\n3 0 1 2 1\n")));
        GlView::begin(false);
        renderClean(model, frame_);
        QCOMPARE(frame_.count(background), side * side);
    }

    // Points at the distance of the model's centre are one pixel wide, nearer
    // ones larger; uncoloured points are white; deleted points are not drawn.
    void drawsPoints_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QColor>("far");
        QTest::addColumn<QColor>("near");
        QTest::addColumn<int>("farPixels");
        QTest::addColumn<int>("nearPixels");
        // Centre (0.1, 0, -5.01): the near point at distance 1.04 is about 4.8 pixels wide.
        QTest::newRow("coloured, client arrays") << plyHeader(2, true) + "0 0 -9 0 0 255\n0.2 0 -1.02 255 255 0\n"
                                                 << QColor(0, 0, 255) << QColor(255, 255, 0) << 1 << 16;
        // Both points are white and cannot be counted apart, so the far column holds the least
        // sum, 1 + 16, and the near column is not used.
        QTest::newRow("uncoloured") << plyHeader(2, false) + "0 0 -9\n0.2 0 -1.02\n" << QColor(255, 255, 255)
                                    << QColor(255, 255, 255) << 1 + 16 << 0;
        // The deleted point is red and would project inside the view, near column 26, so any red
        // pixel means it was drawn.
        QTest::newRow("one deleted, immediate mode")
            << QByteArray("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
               "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty int flags\nend_header\n"
               "0 0 -9 0 0 255 0\n0.2 0 -1.02 255 255 0 0\n-0.5 0.5 -3 255 0 0 1\n")
            << QColor(0, 0, 255) << QColor(255, 255, 0) << 1 << 16;
    }

    void drawsPoints()
    {
        QFETCH(QByteArray, file);
        QFETCH(QColor, far);
        QFETCH(QColor, near);
        QFETCH(int, farPixels);
        QFETCH(int, nearPixels);
        QTemporaryDir folder;
        PolyModel3D model;
        QVERIFY(model.load(writeFile(folder, "cloud.ply", file)));
        GlView::begin(true);
        renderClean(model, frame_);
        QCOMPARE(frame_.at(32, 32), far); // the far point, on the axis
        const int nearCount = frame_.count(near);
        // The upper limit is 17 + 9 = 26 pixels: one for the far point and a 5 x 5 block for the
        // near one.
        if (far == near) {
            QVERIFY(nearCount >= farPixels);
            QVERIFY(nearCount <= farPixels + 9);
        } else {
            QCOMPARE(frame_.count(far), farPixels);
            // A width of about 4.8 pixels may cover 4 or 5 pixels each way depending on
            // rasterization, hence 16 to 25.
            QVERIFY2(nearCount >= nearPixels && nearCount <= 25, qPrintable(QString::number(nearCount)));
        }
        QCOMPARE(frame_.count(QColor(255, 0, 0)), 0);
        // At most 1 + 25 pixels may differ from the background, which also catches stray pixels in
        // other colours.
        QVERIFY(frame_.count(background) >= side * side - 26);
    }

private:
    // Constructing the frame makes no GL calls yet; initTestCase() does that. Its side must equal
    // the viewport set by GlView::begin(), or the sampled positions would no longer fit.
    OffscreenFrame frame_{side};
};

TORVEX_REGISTER_TEST(TestPolyModel3D);

#include "tst_PolyModel3D.moc"
