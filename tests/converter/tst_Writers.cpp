// The converter's outputs byte for byte: point clouds, projects and camera files.
#include "ConverterTesting.h"
#include "TestRegistry.h"

#include <CameraFileWriter.h>
#include <PointCloudWriter.h>
#include <ProjectWriter.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace ConverterTest;

// The slots share one temporary folder, so each writes under file names of its own, and no slot
// may create a folder called "missing" there because unwritableFilesAreReported relies on its
// absence. As the class carries Q_OBJECT inside a .cpp file, the .moc include at the end is needed
// for it to link.
class tst_Writers : public QObject {
    Q_OBJECT

private slots:
    void pointCloud();
    void emptyPointCloud();
    void project();
    void projectWithoutCameras();
    void projectNamesAreEscaped();
    void rasterFileName_data();
    void rasterFileName();
    void cameraElementOrderIsStable();
    void cameraFile();
    void cameraFileName_data();
    void cameraFileName();
    void cameraFilesBesidePhotos();
    void unwritableFilesAreReported();
    void fullDiskIsReported();

private:
    QTemporaryDir m_dir;
};

void tst_Writers::pointCloud()
{
    Dataset d;
    d.plyName = m_dir.filePath(QStringLiteral("small.ply"));
    // Each vertex is a position of three floats followed by four colour bytes, 12 + 4 = 16 bytes
    // in the file. The values include a negative, a fraction and an alpha other than 255, so
    // swapped or dropped fields show up in the comparison.
    d.mesh.vertices = {{{1, 2, 3}, {255, 0, 0, 255}}, {{-0.5f, 0.25f, 0}, {0, 255, 0, 128}}, {{0, 0, -2}, {44, 255, 7, 255}}};
    QStringList problems;
    QVERIFY(writePointCloud(d, problems));
    QCOMPARE(problems, QStringList());
    const QByteArray written = fileBytes(d.plyName);
    QCOMPARE(written, fixture("small.ply"));
    // 14 header lines, then 16 bytes per vertex.
    const qsizetype body = written.indexOf("end_header\n") + 11;
    // The 11 added above is the length of "end_header" plus its line break, so the header's last
    // line is counted too. With three vertices the rest must be 3 * 16 = 48 bytes.
    QCOMPARE(written.left(body).count('\n'), 14);
    QCOMPARE(written.size() - body, 48);
}

void tst_Writers::emptyPointCloud()
{
    Dataset d;
    d.plyName = m_dir.filePath(QStringLiteral("empty.ply"));
    QStringList problems;
    QVERIFY(writePointCloud(d, problems));
    // The expected bytes come from the three-vertex fixture: cut after the header, then the count
    // set to 0. An empty mesh must therefore succeed and still give a complete header, and a
    // header change needs only the one fixture updated.
    QByteArray expected = fixture("small.ply");
    expected.truncate(expected.indexOf("end_header\n") + 11);
    expected.replace("element vertex 3", "element vertex 0");
    QCOMPARE(fileBytes(d.plyName), expected);
}

void tst_Writers::project()
{
    const QString path = m_dir.filePath(QStringLiteral("scene.nvm0.plexa"));
    QStringList problems;
    QVERIFY(writeProject(path, sampleDataset(), problems));
    QCOMPARE(problems, QStringList());
    QCOMPARE(fileBytes(path), fixture("small.plexa"));
}

void tst_Writers::projectWithoutCameras()
{
    Dataset d;
    d.plyName = QStringLiteral("data/scene.nvm_0.ply");
    QByteArray expected = fixture("small.plexa");
    // The 14 is the length of the opening tag, 13 characters, plus its line break. What remains is
    // everything before the first camera, and the closing tags are added back in the comparison.
    expected.truncate(expected.indexOf("<RasterGroup>\n") + 14);
    // The label keeps the cloud's name as it was given, folder included, while the filename
    // attribute is relative to the project. Only the label therefore differs from the fixture.
    expected.replace("label=\"scene.nvm_0.ply\"", "label=\"data/scene.nvm_0.ply\"");
    // The cloud lies beside the project, whatever folder the argument named.
    QVERIFY(expected.contains("filename=\"./scene.nvm_0.ply\""));
    QCOMPARE(projectText(d, QStringLiteral("data")).toLocal8Bit(), expected + "</RasterGroup>\n </PlexaProject>");
}

// Checks escaping by parsing the text back rather than by its spelling: a bare ampersand or angle
// bracket would make setContent fail, and a quote left as it is would end the attribute early.
void tst_Writers::projectNamesAreEscaped()
{
    Dataset d = sampleDataset();
    d.plyName = QStringLiteral("R&D \"site\".nvm_0.ply");
    d.imageNames[0] = QStringLiteral("a<b>&c.jpg");
    QDomDocument document;
    QVERIFY(document.setContent(projectText(d, QStringLiteral("."))));
    const QDomElement mesh = document.documentElement().firstChildElement().firstChildElement();
    QCOMPARE(mesh.attribute(QStringLiteral("label")), d.plyName);
    const QDomElement raster = document.documentElement().firstChildElement(QStringLiteral("RasterGroup")).firstChildElement();
    QCOMPARE(raster.attribute(QStringLiteral("label")), d.imageNames[0]);
    // The photograph's name is written twice, as the raster's label and as its plane's fileName,
    // so both places need the escaping.
    QCOMPARE(raster.firstChildElement(QStringLiteral("Plane")).attribute(QStringLiteral("fileName")), d.imageNames[0]);
}

void tst_Writers::rasterFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("photoFolder");
    QTest::addColumn<QString>("projectFolder");
    QTest::addColumn<QString>("fileName");
    // An empty photoFolder stands for a photograph that was not found; its name then passes
    // through unchanged.
    QTest::newRow("not found") << "IMG_1.jpg" << "" << "data" << "IMG_1.jpg";
    QTest::newRow("beside the project") << "IMG_1.jpg" << "data" << "data" << "IMG_1.jpg";
    // "." and "data/.." are the same folder, so the name is kept exactly as written, even its
    // leading "./". Comparing the folders as plain strings would miss this.
    QTest::newRow("the same folder spelled otherwise") << "./IMG_1.jpg" << "." << "data/.." << "./IMG_1.jpg";
    QTest::newRow("beside, with a sub-folder") << "photos/IMG_1.jpg" << "." << "." << "photos/IMG_1.jpg";
    QTest::newRow("absolute") << "/photos/IMG_1.jpg" << "/photos" << "data" << "/photos/IMG_1.jpg";
    QTest::newRow("images below") << "IMG_1.jpg" << "data/images" << "data" << "images/IMG_1.jpg";
    // From p/sparse/0 two steps up lead to p, then down into images; the name's own sub-folder cam
    // is kept at the end.
    QTest::newRow("images two up") << "cam/IMG_1.jpg" << "p/images" << "p/sparse/0" << "../../images/cam/IMG_1.jpg";
    // Dots are resolved once a new path has to be built: p/a/../x/./IMG_1.jpg is p/x/IMG_1.jpg,
    // which seen from p/b is ../x/IMG_1.jpg.
    QTest::newRow("dots in the name") << "../x/./IMG_1.jpg" << "p/a" << "p/b" << "../x/IMG_1.jpg";
}

void tst_Writers::rasterFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, photoFolder);
    QFETCH(QString, projectFolder);
    QFETCH(QString, fileName);
    // The leading :: is required, since inside the class the plain name finds this test slot and
    // not the function under test. The same holds for cameraFileName below.
    QCOMPARE(::rasterFileName(name, photoFolder, projectFolder), fileName);
}

void tst_Writers::cameraElementOrderIsStable()
{
    // The DOM library keeps attributes in a hash; the text must not depend on it.
    QDomDocument document;
    QDomElement e = document.createElement(QStringLiteral("KormCamera"));
    e.setAttribute(QStringLiteral("Zeta"), QStringLiteral("z"));
    e.setAttribute(QStringLiteral("CenterPx"), QStringLiteral("1 2"));
    e.setAttribute(QStringLiteral("Alpha"), QStringLiteral("<&>"));
    e.setAttribute(QStringLiteral("TranslationVector"), QStringLiteral("0 0 0 1"));
    // TranslationVector and CenterPx come first although they were set fourth and second; Alpha
    // then precedes Zeta, which was set before it. The order of the setAttribute calls must not
    // show in the result.
    QCOMPARE(cameraElementText(e),
             QStringLiteral("<KormCamera TranslationVector=\"0 0 0 1\" CenterPx=\"1 2\" Alpha=\"&lt;&amp;&gt;\" Zeta=\"z\"/>\n"));
}

void tst_Writers::cameraFile()
{
    QCOMPARE(cameraFileText(sampleDataset().shots[0], QStringLiteral("IMG_1.jpg")).toLocal8Bit(), fixture("IMG_1.xml"));
}

void tst_Writers::cameraFileName_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("cameraFile");
    QTest::addColumn<QString>("label");

    QTest::newRow("jpg") << "IMG_1.jpg" << "IMG_1.xml" << "IMG_1.jpg";
    QTest::newRow("folder") << "photos/IMG_1.jpg" << "photos/IMG_1.xml" << "IMG_1.jpg";
    // Every ".jpg" in the name is replaced, not just the last one, whereas the label is the file
    // name up to its first dot with ".jpg" added.
    QTest::newRow("every .jpg") << "a.jpg.jpg" << "a.xml.xml" << "a.jpg";
    QTest::newRow("dots") << "a.b.jpg" << "a.b.xml" << "a.jpg";
    // Names without ".jpg" must not give the photograph's own name.
    QTest::newRow("upper case") << "IMG_1.JPG" << "IMG_1.xml" << "IMG_1.jpg";
    // The dot in the folder name must be left alone; only the file's own extension is exchanged.
    QTest::newRow("png") << "dir.v2/a.png" << "dir.v2/a.xml" << "a.jpg";
    QTest::newRow("no extension") << "dir.v2/IMG_1" << "dir.v2/IMG_1.xml" << "IMG_1.jpg";
    // Exchanging the extension here would give back "a.xml" and the camera file would overwrite
    // the picture, so ".xml" is appended instead.
    QTest::newRow("xml picture") << "a.xml" << "a.xml.xml" << "a.jpg";
}

void tst_Writers::cameraFileName()
{
    QFETCH(QString, image);
    QFETCH(QString, cameraFile);
    QFETCH(QString, label);
    QCOMPARE(::cameraFileName(image), cameraFile);
    QVERIFY(::cameraFileName(image) != image);
    QCOMPARE(cameraLabel(image), label);
}

void tst_Writers::cameraFilesBesidePhotos()
{
    // Names found next to the NVM file get their camera files there too.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("beside/photos")));
    Dataset d = sampleDataset();
    // One folder per camera, in the same order as the shots and image names. The sub-folder photos
    // comes from the second image name, and the test makes it beforehand because a missing folder
    // is reported as a failure.
    d.imageFolders = {m_dir.filePath(QStringLiteral("beside")), m_dir.filePath(QStringLiteral("beside"))};
    QStringList problems;
    QVERIFY(writeCameraFiles(d, problems));
    QCOMPARE(problems, QStringList());
    QCOMPARE(fileBytes(m_dir.filePath(QStringLiteral("beside/IMG_1.xml"))), fixture("IMG_1.xml"));
    const QByteArray second = fileBytes(m_dir.filePath(QStringLiteral("beside/photos/IMG_2.xml")));
    QVERIFY(second.startsWith("<PlexaRaster label=\"IMG_2.jpg\"> \n<KormCamera TranslationVector=\"4 -0.5 -6 1\" "));
    // Inside a camera file the photograph is named without its folder, because the two lie side by
    // side. The attribute here is "filename", while the project's raster planes use "fileName".
    QVERIFY(second.endsWith("<Plane semantic=\"\" filename=\"IMG_2.jpg\"/>\n</PlexaRaster>"));
}

void tst_Writers::unwritableFilesAreReported()
{
    // A folder that does not exist and a camera without a name (a line missing
    // from a short file): both are reported, the third camera is still written.
    Dataset d = sampleDataset();
    // The shots, image names and folders are parallel lists, so a third shot is needed to match
    // the three names set next.
    d.shots.push_back(d.shots[0]);
    d.imageNames = {QStringLiteral("missing/IMG_1.jpg"), QString(), QStringLiteral("IMG_3.png")};
    d.imageFolders = {m_dir.path(), m_dir.path(), m_dir.path()};
    QStringList problems;
    QVERIFY(!writeCameraFiles(d, problems));
    QCOMPARE(problems.size(), 2);
    // Only the start is compared, since the reason after the colon comes from the system and
    // differs between platforms.
    QVERIFY2(problems[0].startsWith(QStringLiteral("cannot create \"%1\": ").arg(m_dir.filePath("missing/IMG_1.xml"))),
             qPrintable(problems[0]));
    // Cameras are counted from 0, so "camera 1" is the second one, whose name is empty.
    QCOMPARE(problems[1], QStringLiteral("no camera file for camera 1 of \"scene.nvm_0.ply\": it has no image name"));
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("IMG_3.xml"))));

    // The two messages from the camera files must go first, or the count of 2 below would be
    // wrong.
    problems.clear();
    d.plyName = m_dir.filePath(QStringLiteral("missing/x.ply"));
    QVERIFY(!writePointCloud(d, problems));
    QVERIFY(!writeProject(m_dir.filePath(QStringLiteral("missing/x.plexa")), d, problems));
    QCOMPARE(problems.size(), 2);
    QCOMPARE(problems[0], QStringLiteral("cannot create the point cloud \"%1\"").arg(d.plyName));
}

void tst_Writers::fullDiskIsReported()
{
    // Opening succeeds, writing does not: that is no success either.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    Dataset d = sampleDataset();
    // On Linux /dev/full opens normally but refuses data with "no space left". With buffered
    // output that error may appear only on flushing, so a writer that checks just its open call
    // would report success here.
    d.plyName = QStringLiteral("/dev/full");
    QStringList problems;
    QVERIFY(!writePointCloud(d, problems));
    QVERIFY(!writeProject(QStringLiteral("/dev/full"), d, problems));
    QCOMPARE(problems.size(), 2);
    // The wording tells the two stages apart: "cannot create" for a failed open, as in the test
    // above, and "cannot write" for a failure after it.
    QCOMPARE(problems[0], QStringLiteral("cannot write the point cloud \"/dev/full\""));
    QVERIFY2(problems[1].startsWith(QStringLiteral("cannot write \"/dev/full\": ")), qPrintable(problems[1]));
}

TORVEX_REGISTER_TEST(tst_Writers);

#include "tst_Writers.moc"
