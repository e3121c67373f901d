/*
 * Reads index documents with a scene root from bytes and checks the resulting description, the
 * reports made on the way and the process-wide values in GlobalOptions that the reader also
 * writes. Small documents are put together from helper functions that make elements, attributes
 * and shots, and are then passed to a Reading. The tests separate three outcomes: a document that
 * cannot be parsed leaves no trace, a failing element stops the reading but keeps what came
 * before, and a missing optional attribute is only reported. The last test compares the reader
 * with a document tree over many variants of text between elements.
 */
#include "IndexReading.h"
#include "TestRegistry.h"

#include <shell/GlobalOptions.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTest>

using namespace IndexTest;

namespace {

// Lays the four numbers of the vertices end to end, so a whole background can be compared with one
// plain list: two vertices become eight numbers, colour first and height last in each group of
// four.
template <class List>
QList<float> flattened(const List &vertices)
{
    QList<float> flat;
    for (const std::array<float, 4> &v : vertices)
        flat << values(v);
    return flat;
}

// A focal length of 99 sets it apart from a default camera. A test can thus tell "not written"
// from "written with the default".
korm::Shotf sentinelCamera()
{
    korm::Shotf camera;
    camera.FocalMm = 99;
    return camera;
}

// Sixteen numbers for a transform attribute, used where the frame must be complete but its matrix
// does not matter.
const QString identity = QStringLiteral("1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1");

// What a reading made of a document: the outcome, the reports and the main
// fields of the description.
QStringList outcome(const Reading &r)
{
    const lumifoldIndexRead &index = r.reader;
    // The outcome is a list of text lines, so a failed comparison of two readings can point to the
    // line that differs.
    QStringList lines{r.ok ? QStringLiteral("accepted") : QStringLiteral("refused")};
    lines << r.reports();
    lines << QStringLiteral("model %1 lighting %2 background %3 with %4 vertices, start focal %5 speed %6")
                 .arg(index.modelPath)
                 .arg(index.lightingEnabled)
                 .arg(index.backgroundKind)
                 .arg(index.backgroundVertices.size())
                 .arg(index.startCamera.FocalMm)
                 .arg(index.speed);
    for (int i = 0; i < index.collectionCount(); ++i) {
        const ImageCollection &c = index.collection(i);
        lines << QStringLiteral("collection of %1 images: %2").arg(c.imageCount()).arg(c.times().join(u','));
        // Shots are counted apart from images, because an image that is not projectable has no
        // shot.
        for (int s = 0; s < c.shotCount(); ++s)
            lines << QStringLiteral("shot at %1 %2 %3 focal %4")
                         .arg(c.shot(s).viewpoint.x)
                         .arg(c.shot(s).viewpoint.y)
                         .arg(c.shot(s).viewpoint.z)
                         .arg(c.shot(s).FocalMm);
    }
    return lines;
}

}

// Qt Test calls init() before each test function and each of its data rows, so a row never sees
// the process-wide values left by the one before.
class tst_lumifoldIndexRead : public QObject {
    Q_OBJECT

private slots:
    void init();
    void typicalIndex();
    void unparsable_data();
    void unparsable();
    void failingElement_data();
    void failingElement();
    void failureKeepsWhatWasRead();
    void shotTexts();
    void idsInAnyOrder();
    void projectable_data();
    void projectable();
    void shotCamera();
    void shotFrame();
    void collectionAttributes_data();
    void collectionAttributes();
    void background_data();
    void background();
    void startCameraMissingAttribute();
    void frameOptionalAttributes();
    void lighting_data();
    void lighting();
    void sceneDirections();
    void pathResolution_data();
    void pathResolution();
    void decoding_data();
    void decoding();
    void sameNodesAsDocumentTree_data();
    void sameNodesAsDocumentTree();
};

// The process-wide scene values start from marks that no index writes, so a
// test sees whether the reader wrote them.
void tst_lumifoldIndexRead::init()
{
    // -1 is none of the kinds the tests expect from the reader, and the 9s below are used by no
    // document here.
    GlobalOptions::sceneBackgroundKind = BackgroundKind(-1);
    GlobalOptions::sceneBackgroundVertices = {{9, 9, 9, 9}};
    GlobalOptions::backgroundColor = {9, 9, 9, 9};
    GlobalOptions::startCamera = sentinelCamera();
}

void tst_lumifoldIndexRead::typicalIndex()
{
    QFile file(QStringLiteral(TORVEX_TEST_DATA "/dataset/typical.qdx"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // As the location is made up, the expected paths start with /data/site, not with the folder of
    // the test data.
    const Reading r(file.readAll(), QStringLiteral("/data/site/typical.qdx"));
    QVERIFY(r.ok);
    QCOMPARE(r.reports(), QStringList());
    const lumifoldIndexRead &index = r.reader;

    // The direction is given by the file. Both directions also have defaults, and sceneDirections
    // checks the one for a missing forwardDir.
    QCOMPARE(index.upDir, korm::Point3f(0, 0, 1));
    QCOMPARE(index.forwardDir, korm::Point3f(0, 1, 0));
    QCOMPARE(index.modelPath, QStringLiteral("/data/site/model/site.tessary"));

    // Only the translation in the last column is set; the other entries are those of a default
    // matrix.
    korm::Matrix44d transform;
    transform(0, 3) = 10.1;
    transform(1, 3) = 20;
    transform(2, 3) = 30;
    QVERIFY(index.modelTransform() == transform);
    // Georeferenced offsets need all 64 bits.
    QCOMPARE(values(index.metricOffset()), QList<double>({500000.1, 4000000.2, 12.5}));
    // mapName keeps the text of the attribute, while mapImagePath() resolves it against the
    // location.
    QCOMPARE(index.mapName, QStringLiteral("./map.jpg"));
    QCOMPARE(index.mapImagePath(), QStringLiteral("/data/site/map.jpg"));
    QCOMPARE(values(index.mapBottomCorner()), QList<double>({-10, -20, 0}));
    QCOMPARE(values(index.mapTopCorner()), QList<double>({10, 20, 5}));

    // Built by hand rather than with the camera helper, so that each field is compared with a
    // literal value of its own.
    korm::Shotf start;
    start.viewpoint = {1, 2, 3};
    start.rotation(0, 0) = 0;
    start.rotation(0, 1) = 1;
    start.rotation(1, 0) = -1;
    start.rotation(1, 1) = 0;
    start.FocalMm = 35.5f;
    start.ViewportPx = {1024, 768};
    start.CenterPx = {512, 384};
    start.PixelSizeMm = {0.25f, 0.5f};
    start.distortionK = {0.125f, -0.0625f, 0, 0};
    QCOMPARE(index.startCamera, start);
    // The start camera goes both into the description and into GlobalOptions, and the two must
    // agree.
    QCOMPARE(GlobalOptions::startCamera, start);
    QCOMPARE(index.speed, 2.5f);

    QCOMPARE(values(index.backgroundColor), QList<float>({0.25f, 0.5f, 0.75f, 1}));
    QCOMPARE(values(GlobalOptions::backgroundColor), QList<float>({0.25f, 0.5f, 0.75f, 1}));
    // The description and GlobalOptions number the kinds differently: a sphere is 2 here and
    // BackgroundKind::Sphere there, which background_data shows to be 1. The numbers must not be
    // copied across without conversion.
    QCOMPARE(index.backgroundKind, 2);
    QCOMPARE(GlobalOptions::sceneBackgroundKind, BackgroundKind::Sphere);
    // Two vertices, each as red, green, blue and height: red at -1 and blue at 0.5.
    const QList<float> bands{1, 0, 0, -1, 0, 0, 1, 0.5f};
    QCOMPARE(flattened(index.backgroundVertices), bands);
    QCOMPARE(flattened(GlobalOptions::sceneBackgroundVertices), bands);
    QVERIFY(index.lightingEnabled);

    QCOMPARE(index.collectionCount(), 2);
    const ImageCollection &harbour = index.collection(0);
    QCOMPARE(harbour.name(), QString::fromUtf8("Ålesund harbour"));
    QCOMPARE(harbour.thumbnailBarPosition(), 1);
    QCOMPARE(values(harbour.shotColor()), QList<float>({1, 0.5f, 0, 1}));
    QCOMPARE(harbour.frameletsScale(), 0.5f);
    QCOMPARE(harbour.projectionReliability(), 0.75f);
    QCOMPARE(harbour.imageCount(), 2);
    QCOMPARE(harbour.imagePath(1), QStringLiteral("/data/site/img/b.jpg"));
    QCOMPARE(harbour.thumbnailPath(0), QStringLiteral("/data/site/thumbs/a.jpg"));
    // Two images but one shot, so a shot index is not an image index. Sems, positions and texts
    // below still cover both images.
    QCOMPARE(harbour.shotCount(), 1);
    QCOMPARE(harbour.shot(0).viewpoint, korm::Point3f(4, 5, 6));
    QCOMPARE(harbour.shot(0).FocalMm, 800.0f);
    QCOMPARE(harbour.depth(0), 12.5f);
    QCOMPARE(harbour.sems(), QList<int>({10, 11}));
    QCOMPARE(harbour.idToPosition(), QList<int>({0, 1}));
    QCOMPARE(harbour.longitude(1), QStringLiteral("E 6d 9m 1.6s"));
    QCOMPARE(harbour.latitude(0), QStringLiteral("N 62d 28m 2.0s"));
    QCOMPARE(harbour.altitude(1), QStringLiteral("16.0 m"));
    QCOMPARE(harbour.times(), QStringList({"2010:05:06 12:00:00", "2010:05:06 12:00:05"}));

    const ImageCollection &remote = index.collection(1);
    QCOMPARE(remote.name(), QString());
    QCOMPARE(remote.thumbnailBarPosition(), 0);
    QCOMPARE(values(remote.shotColor()), QList<float>({0, 1, 0, 1}));
    QCOMPARE(remote.frameletsScale(), 1.0f);
    // Image and thumbnail are resolved separately: the image lies on a web host while its
    // thumbnail is beside the index.
    QCOMPARE(remote.imagePath(0), QStringLiteral("http://cdn.example/x.jpg"));
    QCOMPARE(remote.thumbnailPath(0), QStringLiteral("/data/site/t/x.jpg"));
    QCOMPARE(remote.shot(0).viewpoint, korm::Point3f(0, 0, 1));
    QCOMPARE(remote.depth(0), 7.0f);
}

void tst_lumifoldIndexRead::unparsable_data()
{
    // All rows expect the same single report, so the bytes are the only column.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not XML") << QByteArray("just some words");
    // The length is passed explicitly, since the constructor would otherwise stop at the zero
    // byte: 7 characters, the zero and 8 more make 16.
    QTest::newRow("zero byte inside") << QByteArray("<scene>\0</scene>", 16);
    QTest::newRow("unclosed element") << QByteArray("<scene><collection></scene>");
    // Elements read before the fault must leave no trace: no reports, no process-wide values.
    QTest::newRow("broken after good elements")
        << QByteArray("<scene><background rgb=\"1 0 0\"/><camera><StartCam/></camera><frame/><oops></scene>");
}

void tst_lumifoldIndexRead::unparsable()
{
    QFETCH(QByteArray, bytes);
    const Reading r(bytes);
    QVERIFY(!r.ok);
    // The parse error is the only report, even in the row where good elements come before the
    // fault.
    QCOMPARE(r.reports(), QStringList{report(QStringLiteral("Wrong file format"), QStringLiteral("Failed to parse index file!"))});
    QCOMPARE(r.reader.collectionCount(), 0);
    // Still the mark set by init(), so the reader has not touched the process-wide background.
    QCOMPARE(int(GlobalOptions::sceneBackgroundKind), -1);
}

void tst_lumifoldIndexRead::failingElement_data()
{
    // The last column counts the collections completed before the failing element. The collection
    // in which a failure happens is not among them.
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<int>("collections");

    const QString good = collection(shot(0));
    // The message names both accepted roots, since the same reader also takes projects.
    QTest::newRow("root index") << QByteArray("<index/>") << QStringList{tagMismatch("scene|PlexaProject", "index")} << 0;
    // In a scene a comment is a child like any other and fails as an unknown tag. A project, in
    // contrast, skips such nodes silently.
    QTest::newRow("comment in scene") << scene("<!-- a note -->") << QStringList{unknownTag("#comment")} << 0;
    QTest::newRow("text in scene") << scene("loose words") << QStringList{unknownTag("#text")} << 0;
    QTest::newRow("processing instruction in scene") << scene("<?note x?>") << QStringList{unknownTag("note")} << 0;
    QTest::newRow("character data in scene") << scene("<![CDATA[ ]]>") << QStringList{unknownTag("#cdata-section")} << 0;
    // The collection before the unknown element was finished, so it remains and the count is 1.
    QTest::newRow("unknown scene child") << scene(good + "<models filename=\"./m.ply\"/>")
                                         << QStringList{unknownTag("models")} << 1;
    QTest::newRow("unknown camera child") << scene("<camera><Start/></camera>") << QStringList{unknownTag("Start")} << 0;
    // Inside a collection the report names the expected tag instead of calling the found one
    // unknown, because shot is the only child allowed there.
    QTest::newRow("comment in collection") << scene(collection("<!-- x -->")) << QStringList{tagMismatch("shot", "#comment")}
                                           << 0;
    // A valid shot before the wrong child does not save the collection.
    QTest::newRow("photo in collection") << scene(collection(shot(0) + "<photo/>"))
                                         << QStringList{tagMismatch("shot", "photo")} << 0;
    // The first vertex is valid, which shows that the later children of a sphere are checked as
    // well.
    QTest::newRow("point in sphere")
        << scene("<background rgb=\"0 0 0\"><sphere><vertex rgb=\"1 1 1\" height=\"0\"/><point/></sphere></background>")
        << QStringList{tagMismatch("vertex", "point")} << 0;
    QTest::newRow("cube in background") << scene("<background rgb=\"0 0 0\"><cube/></background>")
                                        << QStringList{tagMismatch("sphere", "cube")} << 0;
    // The path is given under another attribute name, which counts as missing.
    QTest::newRow("model without filename") << scene("<model file=\"./m.ply\"/>")
                                            << QStringList{missingAttribute("filename", "model")} << 0;
    // transform is tested first and its absence ends the element.
    QTest::newRow("frame without transform") << scene("<frame/>") << QStringList{missingAttribute("transform", "frame")} << 0;
    QTest::newRow("lighting without enabled") << scene("<lighting/>") << QStringList{missingAttribute("enabled", "lighting")}
                                              << 0;
    // The missing colour alone fails the element; its valid child makes no difference.
    QTest::newRow("background without rgb") << scene("<background><orthoPlane/></background>")
                                            << QStringList{missingAttribute("rgb", "background")} << 0;
    // Both required attributes are absent, and only thumbnailBar, the first to be tested, is
    // reported.
    QTest::newRow("collection without thumbnailBar")
        << scene("<collection/>") << QStringList{missingAttribute("thumbnailBar", "collection")} << 0;
    QTest::newRow("collection without shotColor")
        << scene("<collection thumbnailBar=\"top\"/>") << QStringList{missingAttribute("shotColor", "collection")} << 0;

    // Only the first missing attribute is reported; the earlier collection stays.
    const QString depth = QStringLiteral("depth");
    // Depth is removed in addition to the attribute of the row, so the other rows lack two
    // attributes. Reporting the row's own one shows that depth is tested after it.
    for (const char *name : {"id", "sem", "colormap", "thumbnail", "projectable", "depth"}) {
        const QString attribute = QLatin1String(name);
        const Attributes attributes = without(without(shotAttributes(1), attribute), depth);
        QTest::addRow("shot without %s", name) << scene(good + collection(shot(0) + shot(1, attributes)))
                                               << QStringList{missingAttribute(attribute, "shot")} << 1;
    }

    // The allowed ids run from 0 to the number of shots minus 1. With three shots the message
    // therefore says 0..2.
    const auto badId = [](const char *id, int last) {
        return QStringList{formatReport(QStringLiteral("Shot id \"%1\" is outside 0..%2 or repeated!").arg(id).arg(last))};
    };
    // Ids 0, 1 and 3 leave a gap at 2. The range comes from the number of shots, not from the
    // highest id.
    QTest::newRow("id beyond the last") << scene(collection(shot(0) + shot(1) + shot(3))) << badId("3", 2) << 0;
    QTest::newRow("negative id") << scene(collection(shot(0) + shot(-1) + shot(2))) << badId("-1", 2) << 0;
    // An id inside the range fails as well when another shot already has it; otherwise two images
    // would claim one place and id 2 would have none.
    QTest::newRow("repeated id") << scene(collection(shot(0) + shot(1) + shot(1))) << badId("1", 2) << 0;
    // One shot allows only id 0. The good collection in front stays.
    QTest::newRow("single shot with id 1") << scene(good + collection(shot(1))) << badId("1", 0) << 1;
}

void tst_lumifoldIndexRead::failingElement()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, reports);
    QFETCH(int, collections);
    const Reading r(document);
    QVERIFY(!r.ok);
    // The whole list is compared, so a second report for the same failure would also fail the
    // test.
    QCOMPARE(r.reports(), reports);
    QCOMPARE(r.reader.collectionCount(), collections);
}

void tst_lumifoldIndexRead::failureKeepsWhatWasRead()
{
    // The first shot of this collection is complete, and the second lacks the depth, which fails
    // the collection as a whole.
    const QString broken = collection(shot(0) + shot(1, without(shotAttributes(1), "depth")));
    const Reading r(scene("<background rgb=\"0.5 0.25 1\"/>" + collection(shot(0)) + broken
                          + "<model filename=\"./never.ply\"/>"));
    QVERIFY(!r.ok);
    QCOMPARE(r.reports(), QStringList{missingAttribute("depth", "shot")});
    QCOMPARE(r.reader.collectionCount(), 1);
    // The surviving collection is the one before the broken one; the good shot of the broken one
    // is not added to it.
    QCOMPARE(r.reader.collection(0).imageCount(), 1);
    // The process-wide colour written before the failure is not rolled back. A document that
    // cannot be parsed differs here, as it writes nothing.
    QCOMPARE(values(GlobalOptions::backgroundColor), QList<float>({0.5f, 0.25f, 1, 1}));
    // Reading stops at the failing element.
    QCOMPARE(r.reader.modelPath, QString());
}

void tst_lumifoldIndexRead::shotTexts()
{
    // Texts are kept verbatim, even a time without the blank between date and hour.
    const Attributes bare = with(shotAttributes(0), "time", "2010:05:06");
    // Lacks just the time, so its other texts must still be read.
    const Attributes noTime = without(shotAttributes(1), "time");
    Attributes noTexts = shotAttributes(2);
    for (const char *name : {"longitude", "latitude", "altitude", "time"})
        noTexts = without(noTexts, QLatin1String(name));

    const Reading r(scene(collection(shot(0, bare) + shot(1, noTime) + shot(2, noTexts))));
    QVERIFY(r.ok);
    // One report for the second shot and four for the third, in the order in which the attributes
    // are read. The reading still succeeds, since these texts are optional.
    QCOMPARE(r.reports(), QStringList({missingAttribute("time", "shot"), missingAttribute("longitude", "shot"),
                                       missingAttribute("latitude", "shot"), missingAttribute("altitude", "shot"),
                                       missingAttribute("time", "shot")}));
    const ImageCollection &c = r.reader.collection(0);
    // "0.0" fills the place of a missing time, so the list keeps one entry per shot. The time
    // filter takes this text as undated.
    QCOMPARE(c.times(), QStringList({"2010:05:06", "0.0", "0.0"}));
    QCOMPARE(c.longitude(0), QStringLiteral("E 10d 1m 2.0s"));
    // The fillers have a fixed form; the one for longitude has two blanks after the letter.
    QCOMPARE(c.longitude(2), QStringLiteral("E  0d 0m 0.0s"));
    QCOMPARE(c.latitude(2), QStringLiteral("N  0d 0m 0.0s"));
    QCOMPARE(c.altitude(2), QStringLiteral("0.0 m"));
    QCOMPARE(c.altitude(1), QStringLiteral("12.0 m"));
    QCOMPARE(c.shotCount(), 3);
}

void tst_lumifoldIndexRead::idsInAnyOrder()
{
    // The elements stand in the order 2, 0, 1, so ids and positions differ for each shot.
    const Reading r(scene(collection(shot(2) + shot(0) + shot(1))));
    QVERIFY(r.ok);
    QCOMPARE(r.reports(), QStringList());
    const ImageCollection &c = r.reader.collection(0);
    // Indexed by id: id 0 is found at position 1, id 1 at position 2 and id 2 at position 0.
    QCOMPARE(c.idToPosition(), QList<int>({1, 2, 0}));
    // Image and thumbnail paths are asked for by id, so they come out in id order whatever the
    // order of the elements.
    for (int id = 0; id < 3; ++id) {
        QCOMPARE(c.imagePath(id), QStringLiteral("/tmp/x/img/%1.jpg").arg(id));
        QCOMPARE(c.thumbnailPath(id), QStringLiteral("/tmp/x/thumbs/%1.jpg").arg(id));
    }
    // Everything else stays in document order.
    QCOMPARE(c.sems(), QList<int>({102, 100, 101}));
    // Position 0 is the element with id 2, whose time ends in :02. Passing an id here would give
    // the text of another photograph.
    QCOMPARE(c.time(0), QStringLiteral("2010:05:06 12:00:02"));
    QCOMPARE(c.shot(0).viewpoint, shotViewpoint(2));
}

void tst_lumifoldIndexRead::projectable_data()
{
    // The column projected tells whether the shot is expected to have a camera. The depth expected
    // is used only in that case.
    QTest::addColumn<QString>("projectable");
    QTest::addColumn<QString>("depth");
    QTest::addColumn<bool>("projected");
    QTest::addColumn<float>("expectedDepth");
    // An exponent and a negative depth are both accepted: -2.5e1 is -25.
    QTest::newRow("true") << "true" << "-2.5e1" << true << -25.0f;
    // A text that is not a number does not exclude the shot, unlike nan and the infinities below.
    QTest::newRow("malformed depth reads 0") << "true" << "deep" << true << 0.0f;
    // The digit after eighty zeros is far below what a float can hold, so the result is exactly
    // 12.5.
    QTest::newRow("long decimal expansion") << "true" << "12.5" + QString(80, u'0') + "1" << true << 12.5f;
    QTest::newRow("false") << "false" << "5" << false << 0.0f;
    // Only the exact text "true" makes a shot projectable.
    QTest::newRow("capital True") << "True" << "5" << false << 0.0f;
    // A depth that is not finite drops the camera although projectable is true. No report is made
    // for it.
    QTest::newRow("nan depth") << "true" << "nan" << false << 0.0f;
    QTest::newRow("infinite depth") << "true" << "inf" << false << 0.0f;
    QTest::newRow("negative infinite depth") << "true" << "-inf" << false << 0.0f;
}

void tst_lumifoldIndexRead::projectable()
{
    QFETCH(QString, projectable);
    QFETCH(QString, depth);
    QFETCH(bool, projected);
    QFETCH(float, expectedDepth);

    // The changed shot is the middle one, so a dropped camera shifts the index of the shot after
    // it.
    const Attributes middle = with(with(shotAttributes(1), "projectable", projectable), "depth", depth);
    const Reading r(scene(collection(shot(0) + shot(1, middle) + shot(2))));
    QVERIFY(r.ok);
    QCOMPARE(r.reports(), QStringList());
    const ImageCollection &c = r.reader.collection(0);
    // The image, its sem and its time stay even when the camera is dropped.
    QCOMPARE(c.imageCount(), 3);
    QCOMPARE(c.sems().size(), 3);
    QCOMPARE(c.times().size(), 3);

    // The expected lists are built along with the row. Without the middle camera the positions are
    // 0 and 2, so shot 1 belongs to element 2.
    QList<korm::Point3f> viewpoints{shotViewpoint(0)};
    QList<float> depths{5};
    QList<int> positions{0};
    if (projected) {
        viewpoints << shotViewpoint(1);
        depths << expectedDepth;
        positions << 1;
    }
    viewpoints << shotViewpoint(2);
    depths << 5;
    positions << 2;
    QCOMPARE(c.shotCount(), viewpoints.size());
    for (int i = 0; i < c.shotCount(); ++i) {
        QCOMPARE(c.shot(i).viewpoint, viewpoints[i]);
        QCOMPARE(c.depth(i), depths[i]);
        // The shot's image and texts are found at its element's position.
        QCOMPARE(c.shotPosition(i), positions[i]);
    }
}

void tst_lumifoldIndexRead::shotCamera()
{
    // The first child is the camera whatever its name. A camera lacking an
    // attribute, or no camera at all, is reported and gives the default camera.
    const QString named = element("shot", shotAttributes(0), element("Cam", cameraAttributes(shotViewpoint(0))));
    // All camera attributes but FocalMm are present, and the report must name that one together
    // with the tag of the camera element.
    const QString partial = element("shot", shotAttributes(1),
                                    element("KormCamera", without(cameraAttributes(shotViewpoint(1)), "FocalMm")));
    const QString bare = element("shot", shotAttributes(2));

    const Reading r(scene(collection(named + partial + bare)));
    QVERIFY(r.ok);
    const QStringList reports = r.reports();
    // One report for the partial camera and one for the shot without a camera. The element named
    // "Cam" causes none.
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports.at(0), missingAttribute("FocalMm", "KormCamera"));
    // Only the start of the message is compared, so the test leaves open which tag name is given
    // when there is no camera element. TranslationVector is named because it is the first
    // attribute looked for.
    QVERIFY2(reports.at(1).startsWith(formatReport("Expected \"TranslationVector\" attribute in tag \"")),
             qPrintable(reports.at(1)));

    const ImageCollection &c = r.reader.collection(0);
    QCOMPARE(c.shotCount(), 3);
    QCOMPARE(c.shot(0), expectedCamera(shotViewpoint(0)));
    // One missing attribute discards the whole camera: the viewpoint that was present is not kept.
    QCOMPARE(c.shot(1), korm::Shotf());
    QCOMPARE(c.shot(2), korm::Shotf());
}

void tst_lumifoldIndexRead::shotFrame()
{
    // Scale 2, a quarter turn about z and a shift; the second collection has no frame.
    const Attributes frame{{"shotFrame", "0 -2 0 10 2 0 0 20 0 0 2 30 0 0 0 1"}};
    // The same shot appears in both collections, so a difference between the two can come only
    // from the frame.
    const Reading r(scene(collection(shot(0), frame) + collection(shot(0))));
    QVERIFY(r.ok);
    QCOMPARE(r.reports(), QStringList());

    // The viewpoint 1 2 3 goes through the frame: x is -2 * 2 + 10 = 6, y is 2 * 1 + 20 = 22 and z
    // is 2 * 3 + 30 = 36.
    korm::Shotf moved = expectedCamera({6, 22, 36});
    // The turn in the frame has the rows 0 -1 and 1 0 once the scale is taken out. The shot's
    // rotation gets the transpose, 0 1 and -1 0.
    moved.rotation(0, 0) = 0;
    moved.rotation(0, 1) = 1;
    moved.rotation(1, 0) = -1;
    moved.rotation(1, 1) = 0;
    // The scale is not lost: its inverse, 1 / 2, ends up in the last element of the rotation
    // matrix.
    moved.rotation(3, 3) = 0.5f;
    QCOMPARE(r.reader.collection(0).shot(0), moved);
    // The frame belongs to its own collection and must not carry over to the next.
    QCOMPARE(r.reader.collection(1).shot(0), expectedCamera(shotViewpoint(0)));
}

void tst_lumifoldIndexRead::collectionAttributes_data()
{
    // The attributes are raw markup, so a row can leave some out or place blanks inside a value.
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QList<float>>("color");
    QTest::addColumn<QString>("name");
    QTest::addColumn<float>("frameletsScale");
    QTest::addColumn<float>("reliability");

    // The fourth number is not in the attribute; the reader adds it as 1.
    const QList<float> white{1, 1, 1, 1};
    // Without a name the collection has an empty one, and both scale and reliability default to 1.
    // None of these is reported as missing.
    QTest::newRow("bottom") << R"(thumbnailBar="bottom" shotColor="1 0 0")" << 0 << QList<float>{1, 0, 0, 1} << "" << 1.0f
                            << 1.0f;
    QTest::newRow("top") << R"(thumbnailBar="top" shotColor="0.25 0.5 0.75")" << 1 << QList<float>{0.25f, 0.5f, 0.75f, 1}
                         << "" << 1.0f << 1.0f;
    // A value other than the exact "top" gives 0, the same as "bottom", without a report.
    QTest::newRow("left reads bottom") << R"(thumbnailBar="left" shotColor="1 1 1")" << 0 << white << "" << 1.0f << 1.0f;
    QTest::newRow("Top reads bottom") << R"(thumbnailBar="Top" shotColor="1 1 1")" << 0 << white << "" << 1.0f << 1.0f;
    // The leading blank makes an empty first piece that reads as 0. The pieces are then 0, 1, 0,
    // and the last number of the text is left over.
    QTest::newRow("leading blank shifts colour") << R"(thumbnailBar="top" shotColor=" 1 0 0")" << 1
                                                 << QList<float>{0, 1, 0, 1} << "" << 1.0f << 1.0f;
    // Between numbers a run of blanks counts as one separator, so nothing shifts here.
    QTest::newRow("runs of blanks in colour") << R"(thumbnailBar="top" shotColor="1  0.5   0.25")" << 1
                                              << QList<float>{1, 0.5f, 0.25f, 1} << "" << 1.0f << 1.0f;
    // "x" is not a number and reads as 0, and the absent third component is 0 too.
    QTest::newRow("short colour") << R"(thumbnailBar="top" shotColor="1 x")" << 1 << QList<float>{1, 0, 0, 1} << ""
                                  << 1.0f << 1.0f;
    QTest::newRow("named and scaled")
        << R"(name="Harbour" thumbnailBar="top" shotColor="1 1 1" frameletsScale="0.5" projectionReliability="0.25")" << 1
        << white << "Harbour" << 0.5f << 0.25f;
}

void tst_lumifoldIndexRead::collectionAttributes()
{
    QFETCH(QString, attributes);
    QFETCH(int, bar);
    QFETCH(QList<float>, color);
    QFETCH(QString, name);
    QFETCH(float, frameletsScale);
    QFETCH(float, reliability);

    // The element has no shots, which is a valid collection with no images.
    const Reading r(scene("<collection " + attributes + "/>"));
    QVERIFY(r.ok);
    QCOMPARE(r.reports(), QStringList());
    QCOMPARE(r.reader.collectionCount(), 1);
    const ImageCollection &c = r.reader.collection(0);
    QCOMPARE(c.thumbnailBarPosition(), bar);
    QCOMPARE(values(c.shotColor()), color);
    QCOMPARE(c.name(), name);
    QCOMPARE(c.frameletsScale(), frameletsScale);
    QCOMPARE(c.projectionReliability(), reliability);
    QCOMPARE(c.imageCount(), 0);
    QCOMPARE(c.idToPosition(), QList<int>());
}

void tst_lumifoldIndexRead::background_data()
{
    // Two columns hold the kind, because the description and GlobalOptions number the kinds
    // differently: plain is 0 in both, sphere is 2 and 1, ground plane is 1 and 2.
    QTest::addColumn<QString>("elements");
    QTest::addColumn<QList<float>>("color");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("globalKind");
    QTest::addColumn<QList<float>>("vertices");

    const QList<float> black{0, 0, 0, 1};
    // Blanks at the front do not shift the numbers of a background colour, whereas they do for
    // shotColor.
    QTest::newRow("plain") << R"(<background rgb=" 0.25  0.5 0.75 "/>)" << QList<float>{0.25f, 0.5f, 0.75f, 1} << 0 << 0
                           << QList<float>();
    QTest::newRow("sphere") << R"(<background rgb="0 0 0"><sphere><vertex rgb="1 0 0" height="-1"/>)"
                               R"(<vertex rgb=" 0  0 1 " height="0.5"/></sphere></background>)"
                            << black << 2 << 1 << QList<float>{1, 0, 0, -1, 0, 0, 1, 0.5f};
    // Both attributes of a vertex are optional and read as 0 without a report. The vertex still
    // counts, so the kind is that of a sphere.
    QTest::newRow("vertex without attributes") << R"(<background rgb="0 0 0"><sphere><vertex/></sphere></background>)"
                                               << black << 2 << 1 << QList<float>{0, 0, 0, 0};
    // A sphere without vertices is treated as a plain background.
    QTest::newRow("empty sphere") << R"(<background rgb="0 0 0"><sphere/></background>)" << black << 0 << 0
                                  << QList<float>();
    QTest::newRow("ground plane") << R"(<background rgb="0 0 0"><orthoPlane/></background>)" << black << 1 << 2
                                  << QList<float>();
    // A cube as the first child fails the reading; as the second it is not looked at.
    QTest::newRow("only the first child counts") << R"(<background rgb="0 0 0"><orthoPlane/><cube/></background>)"
                                                 << black << 1 << 2 << QList<float>();
    // The later element must also clear the vertices of the earlier one, in the description and in
    // the process-wide copy.
    QTest::newRow("later background replaces earlier")
        << R"(<background rgb="0 0 0"><sphere><vertex rgb="1 1 1" height="0"/></sphere></background>)"
           R"(<background rgb="1 1 1"/>)"
        << QList<float>{1, 1, 1, 1} << 0 << 0 << QList<float>();
}

void tst_lumifoldIndexRead::background()
{
    QFETCH(QString, elements);
    QFETCH(QList<float>, color);
    QFETCH(int, kind);
    QFETCH(int, globalKind);
    QFETCH(QList<float>, vertices);

    const Reading r(scene(elements));
    QVERIFY(r.ok);
    QCOMPARE(r.reports(), QStringList());
    QCOMPARE(values(r.reader.backgroundColor), color);
    // Colour, kind and vertices are each compared in both places. init() has put marks in the
    // process-wide ones, so a value that was not written shows up.
    QCOMPARE(values(GlobalOptions::backgroundColor), color);
    QCOMPARE(r.reader.backgroundKind, kind);
    QCOMPARE(int(GlobalOptions::sceneBackgroundKind), globalKind);
    QCOMPARE(flattened(r.reader.backgroundVertices), vertices);
    QCOMPARE(flattened(GlobalOptions::sceneBackgroundVertices), vertices);
}

void tst_lumifoldIndexRead::startCameraMissingAttribute()
{
    // An empty camera element is valid: the speed stays at 1 and the process-wide start camera
    // keeps the mark from init().
    const Reading empty(scene("<camera/>"));
    QVERIFY(empty.ok);
    QCOMPARE(empty.reports(), QStringList());
    QCOMPARE(empty.reader.speed, 1.0f);
    QCOMPARE(GlobalOptions::startCamera, sentinelCamera());

    // Reported for the description and again for the process-wide copy.
    const Attributes partial = without(without(cameraAttributes({1, 2, 3}), "ViewportPx"), "LensDistortion");
    const Reading r(scene("<camera>" + element("StartCam", partial) + "<physic/></camera>"));
    QVERIFY(r.ok);
    // The list holds the same report twice. LensDistortion is missing as well but is not
    // mentioned, because reading the camera ends at the first missing attribute.
    QCOMPARE(r.reports(), QStringList(2, missingAttribute("ViewportPx", "StartCam")));
    // The viewpoint 1 2 3 was present in the element, yet a partial camera is replaced by the
    // default as a whole.
    QCOMPARE(r.reader.startCamera, korm::Shotf());
    // Here the default camera has overwritten the mark, unlike after the empty camera element
    // above.
    QCOMPARE(GlobalOptions::startCamera, korm::Shotf());
    // A physic element without a speed gives 0, while having no such element leaves the speed at
    // 1.
    QCOMPARE(r.reader.speed, 0.0f);
}

void tst_lumifoldIndexRead::frameOptionalAttributes()
{
    // Only transform is required in a frame. The numbers are chosen so that a matrix read by
    // columns would differ from one read by rows.
    const Reading r(scene(R"(<frame transform="2 0 0 0 0 2 0 0 0 0 2 0 1 2 3 1"/>)"));
    QVERIFY(r.ok);
    // The four other attributes are reported in reading order, but the frame is accepted.
    QCOMPARE(r.reports(), QStringList({missingAttribute("metric_offset", "frame"), missingAttribute("map_name", "frame"),
                                       missingAttribute("map_bottom_corner", "frame"),
                                       missingAttribute("map_top_corner", "frame")}));
    korm::Matrix44d transform;
    // The text fills the matrix row by row, so 1 2 3 in the last group of four lands in row 3.
    // Entry (3, 3) is not set here, as the default matrix already has the 1 of the text.
    transform(0, 0) = transform(1, 1) = transform(2, 2) = 2;
    transform(3, 0) = 1;
    transform(3, 1) = 2;
    transform(3, 2) = 3;
    QVERIFY(r.reader.modelTransform() == transform);
    // A missing vector leaves zeros, and a missing map name an empty text.
    QCOMPARE(values(r.reader.metricOffset()), QList<double>({0, 0, 0}));
    QCOMPARE(r.reader.mapName, QString());
    QCOMPARE(values(r.reader.mapTopCorner()), QList<double>({0, 0, 0}));
}

void tst_lumifoldIndexRead::lighting_data()
{
    // Only the exact text "true" switches the lighting on; other case, a digit or a blank in front
    // reads as false.
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << "true" << true;
    QTest::newRow("True") << "True" << false;
    QTest::newRow("1") << "1" << false;
    QTest::newRow("blank before") << " true" << false;
}

void tst_lumifoldIndexRead::lighting()
{
    QFETCH(QString, enabled);
    QFETCH(bool, expected);
    const Reading r(scene(element("lighting", {{"enabled", enabled}})));
    QVERIFY(r.ok);
    QCOMPARE(r.reader.lightingEnabled, expected);
}

void tst_lumifoldIndexRead::sceneDirections()
{
    // Cut at single blanks: the empty piece between two blanks is 0.
    const Reading r(QByteArray("<scene upDir=\"1  2\"/>"));
    QVERIFY(r.ok);
    // The pieces are "1", "" and "2", so the 2 lands in the third component.
    QCOMPARE(r.reader.upDir, korm::Point3f(1, 0, 2));
    // forwardDir is not in the document and keeps its default, which points along negative z.
    QCOMPARE(r.reader.forwardDir, korm::Point3f(0, 0, -1));
}

void tst_lumifoldIndexRead::pathResolution_data()
{
    // One path is tried in several places of the same document, and the expected result is the
    // same for all of them.
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    const QString local = QStringLiteral("/tmp/x/set.qdx");
    const QString web = QStringLiteral("http://host/set/index.qdx");
    const QString secure = QStringLiteral("https://host/set/index.qdx");
    const QString unrecognized = QStringLiteral("unrecognized source");
    // For a local index the "./" is dropped from the joined path; for a web index, further down,
    // it stays in the address.
    QTest::newRow("dot, local index") << local << "./img/a.jpg" << "/tmp/x/img/a.jpg";
    // A location with a drive letter is taken as absolute on every platform and must not be joined
    // to the current folder.
    QTest::newRow("dot, drive-letter index") << "C:/data/set.qdx" << "./img/a.jpg" << "C:/data/img/a.jpg";
    QTest::newRow("dot, http index") << web << "./img/a.jpg" << "http://host/set/./img/a.jpg";
    QTest::newRow("dot, https index") << secure << "./img/a.jpg" << "https://host/set/./img/a.jpg";
    // A relative location is completed with the current folder, so the expected text has to be
    // computed when the test runs.
    QTest::newRow("dot, relative index") << "data/set.qdx" << "./img/a.jpg" << QDir::currentPath() + "/data/img/a.jpg";
    // An index accepts a relative path only with a leading "./". A bare name in the Plane of a
    // project is resolved, but not here.
    QTest::newRow("bare relative") << local << "img/a.jpg" << unrecognized;
    QTest::newRow("bare relative, http index") << web << "img/a.jpg" << unrecognized;
    QTest::newRow("bare relative, https index") << secure << "img/a.jpg" << unrecognized;
    QTest::newRow("empty") << local << "" << unrecognized;
    // An absolute path remains a local file even when the index itself comes from a web host.
    QTest::newRow("absolute") << web << "/photos/a.jpg" << "/photos/a.jpg";
    QTest::newRow("drive letter") << local << "C:/x/y.jpg" << "C:/x/y.jpg";
    QTest::newRow("drive letter, backslashes") << local << "C:\\x\\y.jpg" << "C:\\x\\y.jpg";
    QTest::newRow("http") << local << "http://cdn/a.jpg" << "http://cdn/a.jpg";
    QTest::newRow("https") << web << "https://cdn/a.jpg" << "https://cdn/a.jpg";
    // The scheme is compared with case, so this text is neither an address nor a path the reader
    // knows.
    QTest::newRow("HTTP is not http") << local << "HTTP://cdn/a.jpg" << unrecognized;
}

void tst_lumifoldIndexRead::pathResolution()
{
    QFETCH(QString, location);
    QFETCH(QString, path);
    QFETCH(QString, expected);

    // The other attributes are given only because a missing one would add a report, and the test
    // expects none.
    const Attributes frame{{"transform", identity},
                           {"metric_offset", "0 0 0"},
                           {"map_name", path},
                           {"map_bottom_corner", "0 0 0"},
                           {"map_top_corner", "0 0 0"}};
    const Attributes photo = with(with(shotAttributes(0), "colormap", path), "thumbnail", path);
    const Reading r(scene(element("model", {{"filename", path}}) + element("frame", frame) + collection(shot(0, photo))),
                    location);
    QVERIFY(r.ok);
    QCOMPARE(r.reports(), QStringList());
    // The public method and the paths stored during the reading must agree, for the model, the
    // map, the image and the thumbnail.
    QCOMPARE(r.reader.resolvePath(path), expected);
    QCOMPARE(r.reader.modelPath, expected);
    // The map name is stored as written; only mapImagePath() resolves it.
    QCOMPARE(r.reader.mapName, path);
    QCOMPARE(r.reader.mapImagePath(), expected);
    QCOMPARE(r.reader.collection(0).imagePath(0), expected);
    QCOMPARE(r.reader.collection(0).thumbnailPath(0), expected);
}

void tst_lumifoldIndexRead::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // The word has letters outside ASCII that are encoded differently in UTF-8 and in Latin-1, so
    // a wrong decoder changes the name or fails.
    const QString word = QString::fromUtf8("Ålesund_é");
    const QString body = QLatin1String("<scene>")
                       + collection(shot(0, with(shotAttributes(0), "colormap", "./" + word + ".jpg")), {{"name", word}})
                       + QLatin1String("</scene>");
    // Puts an XML declaration with the given encoding in front of the body. The caller must then
    // convert the text to that same encoding.
    const auto declared = [&](const char *encoding) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(QLatin1String(encoding)) + body;
    };
    QTest::newRow("UTF-8 declared") << declared("UTF-8").toUtf8();
    QTest::newRow("UTF-8 undeclared") << body.toUtf8();
    QTest::newRow("ISO-8859-1 declared") << declared("ISO-8859-1").toLatin1();
    QTest::newRow("latin1 declared") << declared("latin1").toLatin1();
    // Without a declaration XML means UTF-8, but these bytes are not valid UTF-8: the byte for Å
    // is followed by a plain "l". The reader is expected to fall back to Latin-1.
    QTest::newRow("Latin-1 undeclared") << body.toLatin1();
    // The explicit length keeps the leading zero byte: one zero and nine characters. What follows
    // the zero is ignored, while a zero inside the document makes it fail, see unparsable_data.
    QTest::newRow("zero byte after the document") << body.toUtf8() + QByteArray("\0<trailing", 10);
}

void tst_lumifoldIndexRead::decoding()
{
    QFETCH(QByteArray, bytes);
    const Reading r(bytes);
    QVERIFY(r.ok);
    QCOMPARE(r.reports(), QStringList());
    const QString word = QString::fromUtf8("Ålesund_é");
    QCOMPARE(r.reader.collection(0).name(), word);
    // The word also appears in a path, so decoding is checked for a resolved value as well as for
    // a plain one.
    QCOMPARE(r.reader.collection(0).imagePath(0), "/tmp/x/" + word + ".jpg");
}

// Text between elements is inserted at every '@' of a few documents. A document
// tree keeps exactly the nodes that matter, so the reader must treat each
// document as it treats the tree's own serialisation, and refuse just the
// documents the tree refuses.
void tst_lumifoldIndexRead::sameNodesAsDocumentTree_data()
{
    // onlyBlanks marks the rows whose text must not change anything, so the document has to be
    // accepted without reports. For the others only agreement with the tree is asked.
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("onlyBlanks");

    // Marks stand before and after the camera inside the shot. They are added by hand because the
    // shot helper leaves no place for them.
    const QString shotWithMarks =
        element(QStringLiteral("shot"), shotAttributes(0), u'@' + cameraElement(shotViewpoint(0)) + u'@');
    // The documents cover the levels at which the reader walks through children: scene,
    // collection, shot, camera, background with sphere, and project.
    const std::pair<const char *, QString> documents[] = {
        {"scene", QStringLiteral(R"(<scene>@<model filename="./m.ply"/>@<lighting enabled="true"/>@</scene>)")},
        {"collection", QLatin1String("<scene>") + collection(u'@' + shot(0) + u'@' + shot(1) + u'@')
                           + QLatin1String("</scene>")},
        // Text before a shot's camera would take the camera's place.
        {"shot", QLatin1String("<scene>") + collection(shotWithMarks) + QLatin1String("</scene>")},
        {"camera", QLatin1String("<scene><camera>@") + element(QStringLiteral("StartCam"), cameraAttributes({1, 2, 3}))
                       + QLatin1String(R"(@<physic speed="2"/>@</camera></scene>)")},
        {"background", QStringLiteral(R"(<scene><background rgb="0 0 0">@<sphere>@<vertex rgb="1 0 0" height="1"/>@)"
                                      R"(</sphere>@</background></scene>)")},
        {"project", QStringLiteral(R"(<PlexaProject>@<MeshGroup>@<PlexaMesh filename="./m.ply"/>@</MeshGroup>@)"
                                   R"(<RasterGroup>@<PlexaRaster>@)")
                        + cameraElement({1, 2, 3})
                        + QStringLiteral(R"(@<Plane fileName="./a.jpg"/>@</PlexaRaster>@</RasterGroup>@</PlexaProject>)")},
    };
    // Editors write carriage returns as references and indent with Unicode spaces.
    const std::pair<const char *, QString> blanks[] = {
        {"nothing", QString()},
        {"indentation", QStringLiteral("\n  ")},
        {"CR LF and tab", QStringLiteral("\r\n\t")},
        {"&#13;", QStringLiteral("&#13;")},
        {"&#xD;", QStringLiteral("&#xD;")},
        {"&#9;", QStringLiteral("&#9;")},
        {"&#10;", QStringLiteral("&#10;")},
        {"&#32;", QStringLiteral("&#32;")},
        {"&#13; and indentation", QStringLiteral("&#13;\n ")},
        {"U+00A0", QStringLiteral("\u00A0")},
        {"&#160;", QStringLiteral("&#160;")},
        {"U+2003", QStringLiteral("\u2003")},
        {"U+3000", QStringLiteral("\u3000")},
        {"U+0085", QStringLiteral("\u0085")},
        {"U+2028", QStringLiteral("\u2028")},
    };
    // These texts are real nodes or make the document ill-formed. Some look empty, such as the
    // zero-width space and blank character data, but they must not be skipped as blanks.
    const std::pair<const char *, QString> nodes[] = {
        {"word", QStringLiteral("x")},
        {"&#65;", QStringLiteral("&#65;")},
        {"zero-width space", QStringLiteral("\u200B")},
        {"byte order mark", QStringLiteral("&#xFEFF;")},
        {"blank character data", QStringLiteral("<![CDATA[ ]]>")},
        {"empty character data", QStringLiteral("<![CDATA[]]>")},
        {"comment", QStringLiteral("<!-- note -->")},
        {"processing instruction", QStringLiteral("<?note x?>")},
        // Not well-formed.
        {"&#0;", QStringLiteral("&#0;")},
        {"&#12;", QStringLiteral("&#12;")},
        {"&nbsp;", QStringLiteral("&nbsp;")},
    };
    // All marks of a document are replaced at once with the same text. QString(document) makes a
    // copy, because replace() changes the string it is called on.
    for (const auto &[place, document] : documents) {
        for (const auto &[name, text] : blanks)
            QTest::addRow("%s, %s", place, name) << QString(document).replace(u'@', text) << true;
        for (const auto &[name, text] : nodes)
            QTest::addRow("%s, %s", place, name) << QString(document).replace(u'@', text) << false;
    }
}

void tst_lumifoldIndexRead::sameNodesAsDocumentTree()
{
    QFETCH(QString, document);
    QFETCH(bool, onlyBlanks);

    // The reader gets the UTF-8 bytes, and the tree below gets the same document as a string.
    const Reading direct(document.toUtf8());
    QDomDocument tree;
    // When the tree refuses the document, the reader must refuse it with the parse report alone.
    // There is then no serialisation to compare, so the test ends here.
    if (!tree.setContent(document)) {
        QVERIFY(!direct.ok);
        QCOMPARE(direct.reports(),
                 QStringList{report(QStringLiteral("Wrong file format"), QStringLiteral("Failed to parse index file!"))});
        return;
    }
    // Checked on its own, because the comparison below would also pass if both readings failed in
    // the same way.
    if (onlyBlanks) {
        QVERIFY(direct.ok);
        QCOMPARE(direct.reports(), QStringList());
    }
    // An indent of -1 adds no white space at all. With any other value the tree would insert line
    // breaks of its own, and the second reading would no longer get just the tree's nodes.
    const Reading throughTree(tree.toString(-1).toUtf8());
    // Compares acceptance, reports and the main fields, so a refused document must also be refused
    // with the same message.
    QCOMPARE(outcome(direct), outcome(throughTree));
}

TORVEX_REGISTER_TEST(tst_lumifoldIndexRead);

#include "tst_lumifoldIndexRead.moc"
