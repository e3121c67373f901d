/*
 * Feeds scene projects with a PlexaProject root to the index reader and checks the description
 * that comes out: model path, image paths, cameras and the defaults for what a project does not
 * carry. A test builds a Reading from bytes and a project location, then compares its ok flag, its
 * reports and the fields of its reader. Two of the tests take their rows from a matching _data
 * slot. The location is only text against which relative paths are resolved, so the expected paths
 * need not exist on disk.
 */
#include "IndexReading.h"
#include "TestRegistry.h"

#include <QFile>
#include <QTest>

using namespace IndexTest;

namespace {

// Expected local paths start with the folder of this location, so "./a.ply" must come out as
// "/some/dir/a.ply".
const QString projectLocation = QStringLiteral("/some/dir/scene.nvm0.plexa");

// Wraps the body in the root element and encodes it as UTF-8, since a Reading takes bytes. The
// body must already be well-formed markup because nothing is escaped here.
QByteArray project(const QString &body)
{
    return (QLatin1String("<PlexaProject>") + body + QLatin1String("</PlexaProject>")).toUtf8();
}

// The children string goes in as markup. An empty one gives a raster with neither camera nor
// plane, which still has to count as an image.
QString raster(const QString &children)
{
    return element("PlexaRaster", {{"label", "photo"}}, children);
}

// The attribute is spelled fileName here, while a mesh uses filename. The reader tells the two
// spellings apart, so this helper cannot build the lower-case row of rasterPath_data.
QString plane(const QString &fileName)
{
    return element("Plane", {{"semantic", ""}, {"fileName", fileName}});
}

}

// Qt Test runs a slot once for each row of the slot with the same name plus _data, so rasterPath
// and meshPath get a fresh Reading per row.
class tst_ProjectImport : public QObject {
    Q_OBJECT

private slots:
    void converterProject();
    void rasterPath_data();
    void rasterPath();
    void meshPath_data();
    void meshPath();
    void rasterCameras();
    void withoutRasters();
};

void tst_ProjectImport::converterProject()
{
    // The bytes come from the test data folder, but the reading is told another location. The
    // expected paths therefore do not depend on where the sources are checked out.
    QFile file(QStringLiteral(TORVEX_TEST_DATA "/dataset/scene.nvm0.plexa"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Reading r(file.readAll(), projectLocation);
    QVERIFY(r.ok);
    QCOMPARE(r.reports(), QStringList());
    const lumifoldIndexRead &index = r.reader;

    QCOMPARE(index.modelPath, QStringLiteral("/some/dir/scene.nvm_0.ply"));
    // Kind 1 is also what a project without any content gets, see withoutRasters. In an index the
    // same number comes from a background with an orthoPlane child.
    QCOMPARE(index.backgroundKind, 1);
    QCOMPARE(index.startCamera, korm::Shotf());
    QVERIFY(index.modelTransform() == korm::Matrix44d());
    QCOMPARE(index.speed, 1.0f);
    QCOMPARE(index.collectionCount(), 1);

    const ImageCollection &c = index.collection(0);
    QCOMPARE(c.imageCount(), 2);
    QCOMPARE(c.imagePath(0), QStringLiteral("/some/dir/IMG_1.jpg"));
    QCOMPARE(c.imagePath(1), QStringLiteral("/some/dir/photos/IMG_2.jpg"));
    // A project has no separate thumbnails, so the full image path must be returned for both.
    for (int id = 0; id < 2; ++id)
        QCOMPARE(c.thumbnailPath(id), c.imagePath(id));

    // The expected camera is written out field by field, so a mix-up of two attributes shows as a
    // difference. The four rotation entries make a quarter turn; the entries not set keep the
    // defaults of a new Shotf.
    korm::Shotf first;
    first.viewpoint = {1, 2, 3};
    first.rotation(0, 0) = 0;
    first.rotation(0, 1) = 1;
    first.rotation(1, 0) = -1;
    first.rotation(1, 1) = 0;
    first.FocalMm = 1234.5f;
    first.distortionK = {0.125f, -0.25f, 0, 0};
    first.PixelSizeMm = {1, 1};
    first.ViewportPx = {640, 480};
    first.CenterPx = {320, 240};
    QCOMPARE(c.shotCount(), 2);
    QCOMPARE(c.shot(0), first);
    QCOMPARE(c.shot(1).viewpoint, korm::Point3f(-4, -5, -6));
    QCOMPARE(c.shot(1).ViewportPx.x, 480);
    QCOMPARE(c.depth(0), 1000.0f);
    QCOMPARE(c.depth(1), 1000.0f);
    // Sems count from 1 while ids and positions count from 0, so image 0 carries sem 1.
    QCOMPARE(c.sems(), QList<int>({1, 2}));
    QCOMPARE(c.idToPosition(), QList<int>({0, 1}));

    QCOMPARE(c.thumbnailBarPosition(), 0);
    QCOMPARE(values(c.shotColor()), QList<float>({0.9f, 0.9f, 0.9f, 1.0f}));
    QCOMPARE(c.name(), QString());
    QCOMPARE(c.frameletsScale(), 1.0f);
    QCOMPARE(c.projectionReliability(), 1.0f);
    // Projects carry no dates or positions.
    QCOMPARE(c.times(), QStringList());
    QCOMPARE(c.latitude(0), QString());
}

void tst_ProjectImport::rasterPath_data()
{
    // A row holds the project location, the markup placed after the camera in the raster, and the
    // path expected for both image and thumbnail.
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("plane");
    QTest::addColumn<QString>("expected");

    const QString web = QStringLiteral("http://host/p/scene.plexa");
    const QString unrecognized = QStringLiteral("unrecognized source");
    // Bare names are what the converter writes; they lie beside the project.
    QTest::newRow("bare") << projectLocation << plane("IMG_1.jpg") << "/some/dir/IMG_1.jpg";
    QTest::newRow("bare with folder") << projectLocation << plane("photos/IMG_1.jpg") << "/some/dir/photos/IMG_1.jpg";
    // With a local project the "./" disappears from the result. With an http project it stays, as
    // the rows with the web location show.
    QTest::newRow("dot") << projectLocation << plane("./IMG_1.jpg") << "/some/dir/IMG_1.jpg";
    QTest::newRow("absolute") << projectLocation << plane("/photos/IMG_1.jpg") << "/photos/IMG_1.jpg";
    // An absolute path is passed through untouched, backslashes included.
    QTest::newRow("drive letter") << projectLocation << plane("C:\\photos\\IMG_1.jpg") << "C:\\photos\\IMG_1.jpg";
    QTest::newRow("http") << projectLocation << plane("http://cdn/IMG_1.jpg") << "http://cdn/IMG_1.jpg";
    // A bare name is handled as if "./" stood before it, so this row and the next expect the same
    // address with "/./" in it.
    QTest::newRow("bare, http project") << web << plane("IMG_1.jpg") << "http://host/p/./IMG_1.jpg";
    QTest::newRow("dot, http project") << web << plane("./IMG_1.jpg") << "http://host/p/./IMG_1.jpg";
    // An empty name must not resolve to the project folder itself. It gives the same marker text
    // as a raster without a plane.
    QTest::newRow("empty fileName") << projectLocation << plane("") << unrecognized;
    // Attribute names are case-sensitive: "filename" on a Plane counts as absent, and no report is
    // made for it.
    QTest::newRow("lower-case filename") << projectLocation << element("Plane", {{"filename", "IMG_1.jpg"}})
                                         << unrecognized;
    QTest::newRow("no plane") << projectLocation << QString() << unrecognized;
}

void tst_ProjectImport::rasterPath()
{
    QFETCH(QString, location);
    // This local variable hides the plane() helper inside the function; it holds the finished
    // markup of the row.
    QFETCH(QString, plane);
    QFETCH(QString, expected);

    // The camera comes first and the plane second, and the reader has to pick each by its tag. In
    // the "no plane" row the camera is the only child, and the image must still be counted.
    const Reading r(project("<RasterGroup>" + raster(cameraElement({1, 2, 3}) + plane) + "</RasterGroup>"), location);
    QVERIFY(r.ok);
    QCOMPARE(r.reports(), QStringList());
    const ImageCollection &c = r.reader.collection(0);
    QCOMPARE(c.imageCount(), 1);
    QCOMPARE(c.shotCount(), 1);
    QCOMPARE(c.imagePath(0), expected);
    QCOMPARE(c.thumbnailPath(0), expected);
}

void tst_ProjectImport::meshPath_data()
{
    // A row holds the markup of the mesh groups and the model path expected from them.
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QString>("expected");

    QTest::newRow("dot") << R"(<MeshGroup><PlexaMesh filename="./scene.nvm_0.ply"/></MeshGroup>)"
                         << "/some/dir/scene.nvm_0.ply";
    // Unlike a Plane, a mesh with a bare name is not looked up beside the project; it needs the
    // leading "./".
    QTest::newRow("bare keeps the index rule") << R"(<MeshGroup><PlexaMesh filename="scene.ply"/></MeshGroup>)"
                                               << "unrecognized source";
    QTest::newRow("first of two") << R"(<MeshGroup><PlexaMesh filename="./a.ply"/><PlexaMesh filename="./b.ply"/></MeshGroup>)"
                                  << "/some/dir/a.ply";
    QTest::newRow("first of two groups")
        << R"(<MeshGroup><PlexaMesh filename="./a.ply"/></MeshGroup><MeshGroup><PlexaMesh filename="./b.ply"/></MeshGroup>)"
        << "/some/dir/a.ply";
    // The search stops inside the first group at the mesh without a filename, so "./skipped.ply"
    // is not used, and goes on with the next group, which gives "./b.ply".
    QTest::newRow("mesh without filename ends its group")
        << R"(<MeshGroup><PlexaMesh label="x"/><PlexaMesh filename="./skipped.ply"/></MeshGroup>)"
           R"(<MeshGroup><PlexaMesh filename="./b.ply"/></MeshGroup>)"
        << "/some/dir/b.ply";
    QTest::newRow("other children ignored")
        << R"(<MeshGroup><Mesh filename="./x.ply"/><!-- c --><PlexaMesh filename="./a.ply"/></MeshGroup>)"
        << "/some/dir/a.ply";
    // Without a mesh the path stays empty. The marker text is kept for a name that was present but
    // could not be resolved.
    QTest::newRow("no mesh") << "<MeshGroup/>" << "";
}

void tst_ProjectImport::meshPath()
{
    QFETCH(QString, groups);
    QFETCH(QString, expected);

    // The empty raster group still yields one collection, which is checked below, so a project
    // always shows one whatever its meshes are in these rows.
    const Reading r(project(groups + "<RasterGroup/>"), projectLocation);
    QVERIFY(r.ok);
    QCOMPARE(r.reports(), QStringList());
    QCOMPARE(r.reader.modelPath, expected);
    QCOMPARE(r.reader.collectionCount(), 1);
}

void tst_ProjectImport::rasterCameras()
{
    // The second camera of a raster wins, a partial camera reads zeros, a raster
    // without children still counts, and foreign nodes are skipped silently.
    const QString partial = element("KormCamera", {{"TranslationVector", "-7 -8 -9 1"}, {"FocalMm", "50"}});
    // Three rasters in order: one with two cameras, one with the partial camera among foreign
    // nodes, and one with no children. A foreign element also stands between the rasters, and
    // further foreign nodes follow the group.
    const QString body = "<RasterGroup>" + raster(cameraElement({1, 2, 3}) + cameraElement({4, 5, 6}) + plane("./a.jpg"))
                       + "<Other/>" + raster(partial + "<!-- note --><Unknown/>" + plane("./b.jpg")) + raster(QString())
                       + "</RasterGroup><Settings/><!-- end -->";
    const Reading r(project(body), projectLocation);
    QVERIFY(r.ok);
    QCOMPARE(r.reports(), QStringList());

    const ImageCollection &c = r.reader.collection(0);
    QCOMPARE(c.imageCount(), 3);
    QCOMPARE(c.shotCount(), 3);
    QCOMPARE(c.shot(0), expectedCamera({4, 5, 6}));
    const korm::Shotf &zeros = c.shot(1);
    // TranslationVector holds the negated viewpoint: "-7 -8 -9 1" is read as 7 8 9.
    QCOMPARE(zeros.viewpoint, korm::Point3f(7, 8, 9));
    QCOMPARE(zeros.FocalMm, 50.0f);
    // The attributes missing from the partial camera read as 0 without a report. A shot of an
    // index behaves differently: there a missing attribute is reported and the whole camera falls
    // back to the default.
    QCOMPARE(zeros.ViewportPx.x, 0);
    QCOMPARE(zeros.CenterPx.x, 0.0f);
    QCOMPARE(zeros.PixelSizeMm.y, 0.0f);
    QCOMPARE(zeros.distortionK[0], 0.0f);
    QCOMPARE(c.shot(2).viewpoint, korm::Point3f());
    QCOMPARE(c.shot(2).FocalMm, 0.0f);
    QCOMPARE(c.imagePath(1), QStringLiteral("/some/dir/b.jpg"));
    // Having no plane leaves the path unresolved but does not remove the image, so ids, sems and
    // positions still run over three rasters.
    QCOMPARE(c.imagePath(2), QStringLiteral("unrecognized source"));
    QCOMPARE(c.depth(2), 1000.0f);
    QCOMPARE(c.sems(), QList<int>({1, 2, 3}));
    QCOMPARE(c.idToPosition(), QList<int>({0, 1, 2}));
}

void tst_ProjectImport::withoutRasters()
{
    // Even an empty project gives one collection, so a caller can ask for collection 0 without a
    // check of the group's presence.
    const Reading r(QByteArray("<PlexaProject/>"), projectLocation);
    QVERIFY(r.ok);
    QCOMPARE(r.reports(), QStringList());
    QCOMPARE(r.reader.collectionCount(), 1);
    QCOMPARE(r.reader.collection(0).imageCount(), 0);
    QCOMPARE(r.reader.collection(0).shotCount(), 0);
    QCOMPARE(r.reader.modelPath, QString());
    QCOMPARE(r.reader.backgroundKind, 1);
}

TORVEX_REGISTER_TEST(tst_ProjectImport);

#include "tst_ProjectImport.moc"
