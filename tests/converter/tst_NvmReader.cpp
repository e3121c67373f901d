// Reading NVM files: camera lines, point lines, the model loop, and files that
// are short, malformed or claim more than they hold.
#include "ConverterTesting.h"
#include "TestRegistry.h"

#include <NvmPoint.h>

#include <QTest>

using namespace ConverterTest;

namespace {

const std::string header = "NVM_V3\n\n";

// One model: the given camera lines and point lines.
std::string model(const std::vector<std::string> &cameras, const std::vector<std::string> &points)
{
    std::string text = std::to_string(cameras.size()) + '\n';
    for (const std::string &line : cameras)
        text += line + '\n';
    text += '\n' + std::to_string(points.size()) + '\n';
    for (const std::string &line : points)
        text += line + '\n';
    // Three empty lines separate the points from the next model's camera count; twoModels() needs
    // them for the second count to be found.
    return text + "\n\n\n";
}

QString rowText(const korm::Matrix44d &m, int r)
{
    return QStringLiteral("(%1, %2, %3)").arg(m(r, 0)).arg(m(r, 1)).arg(m(r, 2));
}

}

class tst_NvmReader : public QObject {
    Q_OBJECT

private slots:
    void identityCamera();
    void rotation();
    void cameraPieces_data();
    void cameraPieces();
    void pointLine_data();
    void pointLine();
    void twoModels();
    void badFiles_data();
    void badFiles();
    void hugeCountsStayBounded();
};

void tst_NvmReader::identityCamera()
{
    // After the name come the focal length, the quaternion with w first, the three coordinates of
    // the centre, and two more numbers. The quaternion 1 0 0 0 is no turn at all, so the matrix
    // below shows the flip into our frame by itself.
    const Parsed p(header + model({"big.jpg\t1000 1 0 0 0 0 0 0 0 0"}, {}));
    QCOMPARE(p.datasets.size(), std::size_t(1));
    const korm::Shotd &c = p.datasets[0].shots.at(0);
    // The flip is a half turn about x. In double precision sin(π) is about 1.22e-16 and not 0, and
    // the comparison with == expects that residue in the matrix, so rounding it away would fail
    // here.
    const double flip = std::sin(3.141592653589793);
    const double rows[3][3] = {{1, 0, 0}, {0, -1, -flip}, {0, flip, -1}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            QVERIFY2(c.rotation(r, k) == rows[r][k], qPrintable(rowText(c.rotation, r)));
    QCOMPARE(c.rotation(2, 1), 1.2246467991473532e-16);
    QCOMPARE(c.rotation(3, 3), 1.0);
    QCOMPARE(c.viewpoint, korm::Point3d(0, 0, 0));
    QCOMPARE(c.FocalMm, 1000.0);
    QCOMPARE(c.ViewportPx, korm::Point2i(4001, 3001));
    // 4001 / 2 gives 2000 and 3001 / 2 gives 1500; floating-point halves would be 2000.5 and
    // 1500.5.
    QCOMPARE(c.CenterPx, korm::Point2<double>(2000, 1500)); // integer halves
    QCOMPARE(c.PixelSizeMm, korm::Point2<double>(1, 1));
    QCOMPARE(c.distortionK, (std::array<double, 4>{0, 0, 0, 0}));
}

void tst_NvmReader::rotation()
{
    // A quarter turn about z, then the flip into our frame (y and z negated).
    const double h = std::sqrt(0.5);
    // With w = z = √½ the turn alone has the rows (0, -1, 0), (1, 0, 0), (0, 0, 1); negating the
    // second and third gives the values below. The square of h is not exactly one half, hence the
    // tolerance.
    const korm::Matrix44d m = nvmRotation(h, 0, 0, h);
    const double rows[4][4] = {{0, -1, 0, 0}, {-1, 0, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            QVERIFY2(std::abs(m(r, k) - rows[r][k]) < 1e-7, qPrintable(rowText(m, r)));
    // The quaternion is not normalised first: x = 2 puts 1 - 2x² = -7 on the diagonal.
    QVERIFY(near(nvmRotation(2, 0, 0, 0)(1, 1), -1.0));
    // Element (1, 1) is 1 - 2x² - 2z² with its sign turned by the flip. It holds no w, so w = 2
    // gives -1, while x = 2 gives 7; a normalised quaternion would give 1 here.
    QVERIFY(near(nvmRotation(0, 2, 0, 0)(1, 1), 7.0));
}

void tst_NvmReader::cameraPieces_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("focal");
    QTest::addColumn<korm::Point3d>("viewpoint");

    QTest::newRow("tab") << "img.jpg\t800 1 0 0 0 1 2 3 0.5 0" << "img.jpg" << 800.0 << korm::Point3d(1, 2, 3);
    // Without a tab the name ends at the first blank; with one, as in the next row, it runs up to
    // the tab and may hold blanks.
    QTest::newRow("blank after the name")
        << "img.jpg 800 1 0 0 0 1 2 3 0.5 0" << "img.jpg" << 800.0 << korm::Point3d(1, 2, 3);
    QTest::newRow("tab, name with blanks")
        << "my photo.jpg\t800 1 0 0 0 1 2 3 0 0" << "my photo.jpg" << 800.0 << korm::Point3d(1, 2, 3);
    QTest::newRow("folder") << "photos/IMG_1.jpg\t5 1 0 0 0 -1 -2 -3 0 0" << "photos/IMG_1.jpg" << 5.0
                            << korm::Point3d(-1, -2, -3);
    // Every later piece moves one place on: the centre reads (0, 1, 2).
    QTest::newRow("two blanks") << "img.jpg\t800 1 0 0  0 1 2 3 0 0" << "img.jpg" << 800.0 << korm::Point3d(0, 1, 2);
    // A piece that is not wholly a number reads as 0, such as x8, or 2,5 with its comma. 1e999 is
    // too large for a double and also reads as 0, not infinity. The bad pieces keep their places,
    // so the 3 is still z.
    QTest::newRow("garbage numbers") << "img.jpg\tx8 1 0 0 0 1e999 2,5 3 0 0" << "img.jpg" << 0.0
                                     << korm::Point3d(0, 0, 3);
    QTest::newRow("C syntax") << "img.jpg\t+8e2 1 0 0 0 .5 -2. 1E1 0 0" << "img.jpg" << 800.0
                              << korm::Point3d(0.5, -2, 10);
    QTest::newRow("name only") << "img.jpg" << "img.jpg" << 0.0 << korm::Point3d();
    QTest::newRow("empty line") << "" << "" << 0.0 << korm::Point3d();
}

void tst_NvmReader::cameraPieces()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(double, focal);
    QFETCH(korm::Point3d, viewpoint);

    const Parsed p(header + model({line.toStdString()}, {}));
    QCOMPARE(p.datasets.at(0).imageNames, QStringList{name});
    const korm::Shotd &c = p.datasets[0].shots.at(0);
    QCOMPARE(c.FocalMm, focal);
    QCOMPARE(c.viewpoint, viewpoint);
    // A missing picture gives a 0 x 0 camera.
    QCOMPARE(c.ViewportPx, korm::Point2i(0, 0));
    QCOMPARE(c.CenterPx, korm::Point2<double>(0, 0));
}

void tst_NvmReader::pointLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<korm::Point3f>("position");
    QTest::addColumn<QList<int>>("color");

    const QList<int> black{0, 0, 0, 255};
    // The layout is position, colour, measurement count, then four numbers for each measurement.
    // Every measurement makes a vertex, so this point gives two with the same position and colour.
    // 300 - 256 leaves 44, and -1 becomes 255.
    QTest::newRow("colours to their low byte") << "1 2 3 300 -1 7 2 0 5 1.5 2.5 1 6 3.5 4.5" << 2
                                               << korm::Point3f(1, 2, 3) << QList<int>{44, 255, 7, 255};
    // Truncation goes towards zero: 7.9 becomes 7, -0.9 becomes 0 and not 255, and 255.5 becomes
    // 255.
    QTest::newRow("colours truncated") << "0.5 -1.25 1e3 7.9 -0.9 255.5 1 0 0 1 1" << 1
                                       << korm::Point3f(0.5f, -1.25f, 1000) << QList<int>{7, 0, 255, 255};
    QTest::newRow("not measured") << "1 2 3 4 5 6 0" << 0 << korm::Point3f() << black;
    QTest::newRow("negative count") << "1 2 3 4 5 6 -3 0 0 1 1" << 0 << korm::Point3f() << black;
    // Two blanks make an empty piece: y reads 0 and the count is the blue value.
    QTest::newRow("two blanks") << "1  2 3 4 5 1 0 0 1 1" << 1 << korm::Point3f(1, 0, 2) << QList<int>{3, 4, 5, 255};
    // The 1 and 2 around the tab stay one piece, which is no number and reads 0 as x. The 3 and 4
    // then become y and z, and the 1 after the 7 is the count.
    QTest::newRow("tab is no separator") << "1\t2 3 4 5 6 7 1 0 0 1 1" << 1 << korm::Point3f(0, 3, 4)
                                         << QList<int>{5, 6, 7, 255};
    // Short decimals take a faster path than long ones; both must round as C does.
    QTest::newRow("seven to nine characters") << "1234567 -1234.56 12345.678 1 2 3 1 0 0 1 1" << 1
                                              << korm::Point3f(float(1234567.0), float(-1234.56), float(12345.678))
                                              << QList<int>{1, 2, 3, 255};
    QTest::newRow("bare points, fifteen digits") << "-.5 5. 0.123456789012345 1 2 3 1 0 0 1 1" << 1
                                                 << korm::Point3f(-0.5f, 5.0f, float(0.123456789012345))
                                                 << QList<int>{1, 2, 3, 255};
    // The digits of the first two values, taken as integers, exceed 2^53, beyond which a double
    // cannot hold every integer; the third has an exponent. The expected values are double
    // literals narrowed to float, so they are rounded in those two steps.
    QTest::newRow("beyond fifteen digits") << "1.2345678901234567 123456789012345678 -1e-9 1 2 3 1 0 0 1 1" << 1
                                           << korm::Point3f(float(1.2345678901234567), float(123456789012345678.0),
                                                            float(-1e-9))
                                           << QList<int>{1, 2, 3, 255};
    QTest::newRow("letter inside a number") << QString::fromUtf8("1\u00e92 2 3 4 5 6 1 0 0 1 1") << 1
                                            << korm::Point3f(0, 2, 3) << QList<int>{4, 5, 6, 255};
    // A count is believed only as far as the line has room for measurements.
    QTest::newRow("count without measurements") << "1 2 3 4 5 6 2" << 0 << korm::Point3f() << black;
    QTest::newRow("count beyond the line") << "1 2 3 4 5 6 1000000000 0 0 1 1" << 1 << korm::Point3f(1, 2, 3)
                                           << QList<int>{4, 5, 6, 255};
}

void tst_NvmReader::pointLine()
{
    QFETCH(QString, line);
    QFETCH(int, vertices);
    QFETCH(korm::Point3f, position);
    QFETCH(QList<int>, color);

    const Parsed p(header + model({"a.jpg\t1 1 0 0 0 0 0 0 0 0"}, {line.toStdString()}));
    const std::vector<MyVertex> &v = p.datasets.at(0).mesh.vertices;
    // For rows that expect no vertex the loop below does not run, so their position and colour are
    // only fillers.
    QCOMPARE(int(v.size()), vertices);
    for (const MyVertex &vertex : v) {
        QCOMPARE(vertex.position, position);
        QCOMPARE((QList<int>{vertex.color[0], vertex.color[1], vertex.color[2], vertex.color[3]}), color);
    }
}

void tst_NvmReader::twoModels()
{
    // The closing 0 is read as the camera count of a third model and ends the loop.
    const std::string text = header
                           + model({"a.jpg\t1 1 0 0 0 0 0 0 0 0", "b.jpg\t2 1 0 0 0 0 0 0 0 0"},
                                   {"1 1 1 0 0 0 1 0 0 1 1", "2 2 2 0 0 0 2 0 0 1 1 1 0 2 2"})
                           + model({"c.jpg\t3 1 0 0 0 0 0 0 0 0"}, {"3 3 3 0 0 0 1 0 0 1 1"}) + "0\n";
    const Parsed p(text, QStringLiteral("data/scene.nvm"));
    QCOMPARE(p.datasets.size(), std::size_t(2));
    QCOMPARE(p.datasets[0].plyName, QStringLiteral("data/scene.nvm_0.ply"));
    QCOMPARE(p.datasets[1].plyName, QStringLiteral("data/scene.nvm_1.ply"));
    QCOMPARE(p.completed, (std::vector<QString>{p.datasets[0].plyName, p.datasets[1].plyName}));
    QCOMPARE(p.datasets[0].imageNames, (QStringList{"a.jpg", "b.jpg"}));
    QCOMPARE(p.datasets[0].shots.at(1).FocalMm, 2.0);
    QCOMPARE(p.datasets[0].mesh.vertices.size(), std::size_t(3));
    QCOMPARE(p.datasets[0].mesh.vertices[2].position, korm::Point3f(2, 2, 2));
    QCOMPARE(p.datasets[1].imageNames, QStringList{"c.jpg"});
    QCOMPARE(p.datasets[1].mesh.vertices.size(), std::size_t(1));
}

void tst_NvmReader::badFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("datasets");
    QTest::addColumn<int>("cameras");
    QTest::addColumn<int>("vertices");

    QTest::newRow("empty") << QByteArray() << 0 << 0 << 0;
    QTest::newRow("header only") << QByteArray("NVM_V3\n") << 0 << 0 << 0;
    QTest::newRow("count not a number") << QByteArray("NVM_V3\n\nthree\na.jpg\t1 1 0 0 0 0 0 0 0 0\n") << 0 << 0 << 0;
    QTest::newRow("count zero") << QByteArray("NVM_V3\n\n0\n") << 0 << 0 << 0;
    QTest::newRow("no line feed at the end") << QByteArray("NVM_V3\n\n1\na.jpg\t1 1 0 0 0 0 0 0 0 0") << 1 << 1 << 0;
    // Missing lines read as empty: the third camera has no name and no numbers.
    QTest::newRow("short") << QByteArray("NVM_V3\n\n3\na.jpg\t1 1 0 0 0 0 0 0 0 0\nb.jpg\t1 1 0 0 0 0 0 0 0 0\n") << 1
                           << 3 << 0;
    // Five points are announced; the first is whole, the second breaks off before its measurement
    // count, and the rest are missing, which leaves one vertex.
    QTest::newRow("cut inside the points")
        << QByteArray("NVM_V3\n\n1\na.jpg\t1 1 0 0 0 0 0 0 0 0\n\n5\n1 2 3 4 5 6 1 0 0 1 1\n1 2") << 1 << 1 << 1;
    // Unlike 0, a camera count of -2 does not end the loop: it makes a model without cameras, and
    // -7 gives it no points. The point line is then passed over with the two empty lines after it,
    // as the three lines between models, and the next 1 is a camera count.
    QTest::newRow("negative counts")
        << QByteArray("NVM_V3\n\n-2\n\n-7\n1 2 3 4 5 6 1 0 0 1 1\n\n\n1\na.jpg\n\n0\n\n\n\n0\n") << 2 << 1 << 0;
    // The carriage return left at the end of a count line does not turn the count into 0, as other
    // stray characters do.
    QTest::newRow("carriage returns")
        << QByteArray("NVM_V3\r\n\r\n1\r\na.jpg\t1 1 0 0 0 0 0 0 0 0\r\n\r\n1\r\n1 2 3 4 5 6 1 0 0 1 1\r\n") << 1 << 1 << 1;
    // Seven cameras are announced, but four bytes can hold no more than four lines.
    QTest::newRow("binary garbage") << QByteArray("\0\xff\n\x01\n7\n\0\t\0\n", 11) << 1 << 4 << 0;
}

void tst_NvmReader::badFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(int, datasets);
    QFETCH(int, cameras);
    QFETCH(int, vertices);

    const Parsed p(text.toStdString());
    QCOMPARE(int(p.datasets.size()), datasets);
    QCOMPARE(int(p.completed.size()), datasets);
    int cameraCount = 0;
    std::size_t vertexCount = 0;
    for (const Dataset &d : p.datasets) {
        // Names and shots are parallel lists, so a damaged camera line must add to both or to
        // neither.
        QCOMPARE(d.imageNames.size(), qsizetype(d.shots.size()));
        cameraCount += int(d.shots.size());
        vertexCount += d.mesh.vertices.size();
    }
    QCOMPARE(cameraCount, cameras);
    QCOMPARE(int(vertexCount), vertices);
}

void tst_NvmReader::hugeCountsStayBounded()
{
    // Counts are believed only as far as one line per remaining byte, and a
    // measurement count only as far as its line holds measurements.
    const std::string cameras = header + "2000000000\na.jpg\t1 1 0 0 0 0 0 0 0 0\n";
    const Parsed c(cameras);
    QCOMPARE(c.datasets.size(), std::size_t(1));
    QVERIFY(c.datasets[0].shots.size() <= cameras.size());
    QCOMPARE(c.datasets[0].imageNames.at(0), QStringLiteral("a.jpg"));

    // 2147483647 is the largest 32-bit int, so multiplying it or adding to it while sizing
    // something would overflow. The point count is cut to what the text can hold, and the
    // measurement count to the one present.
    const Parsed p(header + "1\na.jpg\n\n2147483647\n1 2 3 4 5 6 2147483647 0 0 1 1\n");
    QCOMPARE(p.datasets.size(), std::size_t(1));
    QCOMPARE(p.datasets[0].mesh.vertices.size(), std::size_t(1));
    // The size alone would not show memory reserved for the claimed counts; the capacity does.
    QVERIFY(p.datasets[0].mesh.vertices.capacity() < 16);
}

TORVEX_REGISTER_TEST(tst_NvmReader);

#include "tst_NvmReader.moc"
