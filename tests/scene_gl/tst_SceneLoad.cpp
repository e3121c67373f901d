// Opening, loading and reloading datasets through the scene renderer, and what
// it reports when a source cannot deliver or an index cannot be read.
#include "SceneDataset.h"
#include "SceneView.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <dataset/TimeFilter.h>
#include <models/Model3D.h>
#include <photos/collection/ImageCollectionRenderer.h>
#include <photos/images/ImageToken.h>
#include <photos/cache/PCController.h>
#include <scene/scene_renderer.h>
#include <scene/touch_camera_controller.h>

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QColor red(255, 0, 0);
// SceneDataset::collection() makes one photograph per date, so the length of the list also sets
// how many there are: threeDays gives ids 0 to 2.
const QStringList threeDays{QStringLiteral("2010:01:01 00:00:00"), QStringLiteral("2010:01:02 00:00:00"),
                            QStringLiteral("2010:01:03 00:00:00")};

// Everything the renderer announces, in order: "progress N", "loaded", "stop",
// "error TITLE | BODY", "slider N".
class Announcements {
public:
    // Recording starts with construction. A test that prepares a renderer with a first open()
    // creates this afterwards, so that the earlier load leaves no lines here.
    explicit Announcements(scene_renderer &renderer)
    {
        QObject::connect(&renderer, &scene_renderer::set_progress_bar, &context,
                         [this](int v) { lines << QStringLiteral("progress %1").arg(v); });
        QObject::connect(&renderer, &scene_renderer::loaded, &context, [this] { lines << QStringLiteral("loaded"); });
        QObject::connect(&renderer, &scene_renderer::error, &context,
                         [this](const QString &t, const QString &b) { lines << QStringLiteral("error ") + t + " | " + b; });
        QObject::connect(&renderer, &scene_renderer::restore_time_filter_slider, &context,
                         [this](int v) { lines << QStringLiteral("slider %1").arg(v); });
    }
    // Keeps the order of arrival within one kind of line but loses the order between kinds; tests
    // that need that look at lines itself.
    QStringList matching(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : lines)
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

    QStringList lines;

private:
    // The connections belong to this object, and their lambdas write to lines through this. Being
    // declared last it is destroyed first, which ends the connections before lines goes away.
    QObject context;
};

// The report names what could not be found.
QString sourceNotFound(const QString &path)
{
    // Starts with the prefix that Announcements puts before an error, so the result can be
    // compared with a recorded line as it is.
    return QStringLiteral("error Source not found | The selected source does not exist!\n") + path;
}

}

// Each test makes its own renderer, so nothing is carried from one to the next except the files in
// the folder. Local datasets are loaded by the time open() returns, which is why most checks
// follow it directly. A view is created only where a frame is drawn.
class TestSceneLoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(SceneDataset::writePly(folder.filePath("quad.ply"), {{1, 0, red}}));
    }

    void successfulLoadAnnouncesProgressThenLoaded()
    {
        scene_renderer renderer;
        renderer.init(SceneView::width, SceneView::height, nullptr);
        Announcements seen(renderer);
        renderer.open(writeIndex("set.qdx", SceneDataset::collection(false, threeDays)));

        // Joining the two lists does not prove that "loaded" came after the progress, so the next
        // check looks at the last line recorded.
        QCOMPARE(seen.matching("progress ") + seen.matching("loaded"),
                 QStringList({"progress 0", "progress 25", "progress 30", "progress 40", "progress 50", "progress 60",
                              "progress 70", "progress 75", "progress 80", "progress 85", "progress 90",
                              "progress 95", "progress 99", "loaded"}));
        QCOMPARE(seen.lines.last(), QStringLiteral("loaded"));
        QCOMPARE(seen.matching("error"), QStringList());
        // Loading puts the slider at its last position: ten steps are numbered 0 to 9.
        QCOMPARE(seen.matching("slider"), QStringList{"slider 9"});
        QVERIFY(renderer.model());
        QVERIFY(renderer.modelLoaded());
        QVERIFY(renderer.navigator().cameraController());
        QCOMPARE(renderer.navigator().cameraController()->current().viewpoint, korm::Point3f(0, 0, 5));
        // The collection on the bottom bar has index 0 and the one on the top bar index 1.
        QCOMPARE(renderer.photos().activeCollection(), 0);
        QCOMPARE(renderer.input().target(), InputTarget::Scene);
        // Shots at x = 0, 1, 2: the box around them is two units long.
        QCOMPARE(renderer.navigator().sceneExtent(), 2.0f);
        QVERIFY(renderer.filter().timeFilter());
        QCOMPARE(renderer.filter().timeFilter()->steps(), 10);
        QCOMPARE(renderer.collectionTimeText(), renderer.filter().timeFilter()->currentTime().toString(Qt::TextDate));
        QVERIFY(!renderer.collectionTimeText().isEmpty());
        // A filter exists after the load but is not applied until a position is chosen or F7 is
        // pressed.
        QVERIFY(!renderer.timeFilterActive());
    }

    void sourceThatCannotDeliver_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("progress");
        QTest::newRow("missing file") << folder.filePath("absent.qdx") << sourceNotFound(folder.filePath("absent.qdx"))
                                      << QStringList();
        // A folder exists but reads as nothing: the reader reports it, and no load starts.
        QTest::newRow("unreadable file") << folder.path() << "error Wrong file format | Failed to parse index file!"
                                         << QStringList();
        // Kept in a variable because the same address must be both the source opened and the one
        // named in the expected report.
        const QString unreachable = SceneDataset::unreachableIndex();
        QTest::newRow("unreachable server") << unreachable << sourceNotFound(unreachable) << QStringList();
    }

    void sourceThatCannotDeliver()
    {
        QFETCH(QString, path);
        QFETCH(QString, report);
        QFETCH(QStringList, progress);
        // The working folder belongs to the whole process. It is saved before open() and put back
        // below ahead of the checks, since a failing check leaves the function at once.
        const QString workingFolder = QDir::currentPath();
        scene_renderer renderer;
        Announcements seen(renderer);
        // Created before open(), as the errors for local paths may arrive during that call.
        QSignalSpy errors(&renderer, &scene_renderer::error);
        renderer.open(path);
        // An unreachable server can be reported later from the event loop. Waiting when the error
        // is already there would fail, because the spy would wait for another one.
        if (errors.isEmpty())
            QVERIFY(errors.wait(20000));
        // Gives a second error or a late "loaded" time to appear, so that the exact comparisons
        // below would notice it.
        QTest::qWait(50);
        QDir::setCurrent(workingFolder);

        QCOMPARE(seen.matching("error"), QStringList{report});
        QCOMPARE(seen.matching("loaded"), QStringList());
        QCOMPARE(seen.matching("progress"), progress);
        QVERIFY(!renderer.modelLoaded());
        QVERIFY(!renderer.navigator().cameraController());
    }

    // The reader's own report, and the previous dataset stays as it was: no
    // load starts.
    void unreadableIndexReportsTheReadersError()
    {
        scene_renderer renderer;
        renderer.open(writeIndex("good.qdx"));
        // Becomes null if the model is deleted, so the comparison at the end also fails for a
        // model that was destroyed and replaced.
        QPointer<Model3D> model = renderer.model();
        QVERIFY(model);
        QVERIFY(TestFiles::writeFile(folder.filePath("bad.qdx"), "this is no index"));

        Announcements seen(renderer);
        renderer.open(folder.filePath("bad.qdx"));
        QCOMPARE(seen.matching("error"), QStringList{"error Wrong file format | Failed to parse index file!"});
        QCOMPARE(seen.matching("loaded"), QStringList());
        QCOMPARE(seen.matching("progress"), QStringList());
        QCOMPARE(renderer.model(), model.data());
        // The camera of the good dataset is still there. Compare sourceThatCannotDeliver, where
        // nothing was open before and there is no camera afterwards.
        QVERIFY(renderer.navigator().cameraController());
    }

    void reloadKeepsOrReplacesTheModel()
    {
        scene_renderer renderer;
        renderer.open(writeIndex("set.qdx"));
        QPointer<Model3D> first = renderer.model();
        QVERIFY(first);

        QSignalSpy loaded(&renderer, &scene_renderer::loaded);
        // False keeps the model and still announces a complete load.
        renderer.reload_images(false);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(renderer.model(), first.data());
        QVERIFY(renderer.modelLoaded());

        // Without an argument the model is kept, as with false.
        renderer.reload_images();
        QCOMPARE(loaded.count(), 2);
        QCOMPARE(renderer.model(), first.data());

        renderer.reload_images(true);
        QCOMPARE(loaded.count(), 3);
        // The old model must be deleted, not just exchanged. Comparing addresses would not show
        // this, as a new model may be placed where the old one was.
        QVERIFY(first.isNull());
        QVERIFY(renderer.model());
        QVERIFY(renderer.modelLoaded());
    }

    // A model read over HTTP arrives after the load: its arrival repaints.
    void modelArrivalRepaints()
    {
        scene_renderer renderer;
        renderer.open(writeIndex("set.qdx"));
        QSignalSpy redraws(&renderer, &scene_renderer::redraw);
        // Emitting the model's signal by hand stands for a late arrival, so no server is needed.
        // The spy was created after the load, so it counts this one repaint only.
        emit renderer.model()->headerLoaded();
        QCOMPARE(redraws.count(), 1);
    }

    // Without collections the model is still shown and nothing about
    // photographs is claimed; a single collection on the top bar is the one
    // navigation uses, with its texts and dates.
    void datasetWithOneBarOrNone_data()
    {
        QTest::addColumn<QByteArray>("collections");
        // The index of the collection in use, or -1 for none. The test derives from its sign
        // whether a time filter and a photograph renderer must exist.
        QTest::addColumn<int>("active");
        QTest::newRow("no collection") << QByteArray() << -1;
        QTest::newRow("only a top collection") << SceneDataset::collection(true, threeDays) << 1;
    }

    void datasetWithOneBarOrNone()
    {
        QFETCH(QByteArray, collections);
        QFETCH(int, active);
        scene_renderer renderer;
        // Declared after the renderer it draws, so it is destroyed before it.
        SceneView view(renderer);
        Announcements seen(renderer);
        renderer.open(writeIndex("set.qdx", collections));

        QCOMPARE(seen.matching("loaded"), QStringList{"loaded"});
        QCOMPARE(seen.matching("error"), QStringList());
        QCOMPARE(renderer.photos().activeCollection(), active);
        QCOMPARE(bool(renderer.filter().timeFilter()), active >= 0);
        QCOMPARE(bool(renderer.photos().activeRenderer()), active >= 0);
        // Called without a collection too, where id 0 names no photograph: the texts must then
        // stay as they were.
        renderer.print_image_time(0);
        renderer.print_gps_data(0);
        if (active < 0) {
            QCOMPARE(renderer.collectionTimeText(), QString());
            // The text set at start-up remains, since no photograph has replaced it.
            QCOMPARE(renderer.imageTimeText(), QStringLiteral("TORVEX Viewer started"));
            QCOMPARE(renderer.gpsText(), QString());
        } else {
            QCOMPARE(renderer.imageTimeText(), u' ' + threeDays[0]);
            QCOMPARE(renderer.gpsText(), QStringLiteral(" Long: E 8d 0m 0.0s Lat: N 39d 0m 0.0s Alt: 0.0 m"));
        }

        // The model has to be drawn in every row, also when there are no photographs.
        const QImage frame = view.frame();
        QCOMPARE(frame.pixelColor(SceneView::width / 2, SceneView::height / 2), red);
    }

    // Photographs keep their own image, thumbnail, sem, texts and camera
    // whichever bar their collection is on and whichever shots before them
    // cannot be projected.
    void photographsKeepTheirOwnParts()
    {
        QByteArray top = SceneDataset::collection(true, threeDays);
        // Takes the second of the three top photographs out of projection. If the text were not
        // found, the count below would be 3 instead of 2.
        top.replace(R"(thumbnail="./t1.jpg" projectable="true")", R"(thumbnail="./t1.jpg" projectable="false")");
        const QStringList twoDays = threeDays.mid(0, 2);
        scene_renderer renderer;
        // The top collection is written first in the index, yet it must still get index 1: the bar
        // decides, not the order in the file.
        renderer.open(writeIndex("set.qdx", top + SceneDataset::collection(false, twoDays)));
        QCOMPARE(renderer.photos().activeCollection(), 0);
        const ImageCollectionRenderer *topPhotos = renderer.photos().renderer(1);
        QVERIFY(topPhotos);
        QCOMPARE(topPhotos->photoCount(), 2);
        // With the middle photograph left out, index 1 is the third one of the dataset. Its image,
        // thumbnail, sem, time, altitude and camera must all be those of number 2, which shows
        // that no list kept the old numbering.
        QVERIFY(topPhotos->imageToken(1)->source().endsWith(QLatin1String("/p2.jpg")));
        QVERIFY(topPhotos->thumbnailToken(1)->source().endsWith(QLatin1String("/t2.jpg")));
        QCOMPARE(topPhotos->sem(1), 2);
        QCOMPARE(topPhotos->photoInfo(1).time, threeDays[2]);
        QCOMPARE(topPhotos->photoInfo(1).altitude, QStringLiteral("2.0 m"));
        QCOMPARE(topPhotos->shot(1).viewpoint, korm::Point3f(2, 0, 10));
        QCOMPARE(renderer.photos().renderer(0)->photoCount(), 2);
        QCOMPARE(int(renderer.navigator().neighbours().size()), 2);
        // The cache counts the photographs of both bars, 2 + 2.
        QCOMPARE(renderer.photos().cacheController()->photoCount(), 4);
    }

    // The far plane holds the other group's cameras when there are two groups,
    // else the active group's cameras and the model; never at or before the
    // near plane, also for a single camera and no model.
    void farPlane_data()
    {
        QTest::addColumn<QByteArray>("collections");
        QTest::addColumn<float>("far");
        // Only the number of dates matters here, so two are repeated. Five shots at x = 0 to 4
        // span four units, twice the span of three shots.
        const QStringList fiveDays = threeDays + QStringList{threeDays[0], threeDays[1]};
        QTest::newRow("one group") << SceneDataset::collection(false, threeDays) << 8.f;
        QTest::newRow("one camera") << SceneDataset::collection(false, threeDays.mid(0, 1)) << 4.f;
        // The active group is the same as in the first row, but the other group's longer row of
        // cameras raises the expected value from 8 to 16.
        QTest::newRow("two groups") << SceneDataset::collection(false, threeDays) + SceneDataset::collection(true, fiveDays)
                                    << 16.f;
    }
    void farPlane()
    {
        QFETCH(QByteArray, collections);
        QFETCH(float, far);
        scene_renderer renderer;
        SceneView view(renderer);
        const QString path = folder.filePath("far.qdx");
        // Names no polygon file, so there is no model and the expected distances come from the
        // cameras alone.
        QVERIFY(TestFiles::writeFile(path, SceneDataset::index(QStringLiteral("multi_model"), 5, collections)));
        renderer.open(path);
        // The planes are read after a frame has been drawn with the new dataset.
        view.frame();
        QCOMPARE(renderer.farPlane(), far);
        QVERIFY(renderer.nearPlane() > 0 && renderer.nearPlane() < renderer.farPlane());
    }

    void informationTexts()
    {
        scene_renderer renderer;
        renderer.open(writeIndex("set.qdx", SceneDataset::collection(false, threeDays)));
        renderer.print_image_time(1);
        renderer.print_gps_data(1);
        QCOMPARE(renderer.imageTimeText(), QStringLiteral(" 2010:01:02 00:00:00"));
        // Photographs lie one second of longitude apart, so id 1 shows 1.0s where id 0 shows 0.0s.
        QCOMPARE(renderer.gpsText(), QStringLiteral(" Long: E 8d 0m 1.0s Lat: N 39d 0m 0.0s Alt: 1.0 m"));
        // Beyond the photographs the texts stay.
        renderer.print_image_time(3);
        // Ids run from 0 to 2, so 3 is the first one past the end.
        renderer.print_gps_data(3);
        QCOMPARE(renderer.imageTimeText(), QStringLiteral(" 2010:01:02 00:00:00"));
        QCOMPARE(renderer.gpsText(), QStringLiteral(" Long: E 8d 0m 1.0s Lat: N 39d 0m 0.0s Alt: 1.0 m"));
    }

    void timeFilterPosition()
    {
        scene_renderer renderer;
        // Set before open(), so that the filter made by the load has one step for each of the
        // three days.
        renderer.set_time_filter_steps(3);
        renderer.open(writeIndex("set.qdx", SceneDataset::collection(false, threeDays)));
        QCOMPARE(renderer.filter().timeFilter()->steps(), 3);
        Announcements seen(renderer);
        QSignalSpy redraws(&renderer, &scene_renderer::redraw);

        renderer.setTimeFilterPosition(0);
        QVERIFY(renderer.timeFilterActive());
        QCOMPARE(renderer.collectionTimeText(), QDateTime(QDate(2010, 1, 1), QTime(0, 0)).toString(Qt::TextDate));
        renderer.setTimeFilterPosition(1);
        QCOMPARE(renderer.collectionTimeText(), QDateTime(QDate(2010, 1, 2), QTime(0, 0)).toString(Qt::TextDate));
        // Choosing a position must not send the slider a position in return.
        QCOMPARE(seen.matching("slider"), QStringList());

        // Position 9 switches the filter off even with only three steps, and the slider is told to
        // return to its end.
        renderer.setTimeFilterPosition(9);
        QVERIFY(!renderer.timeFilterActive());
        QCOMPARE(seen.matching("slider"), QStringList{"slider 9"});
        // One repaint for each of the three positions, including the one that switches the filter
        // off.
        QCOMPARE(redraws.count(), 3);
    }

    void timeFilterPositionWithoutFilter()
    {
        scene_renderer renderer;
        renderer.open(writeIndex("set.qdx"));
        Announcements seen(renderer);
        QSignalSpy redraws(&renderer, &scene_renderer::redraw);
        renderer.setTimeFilterPosition(4);
        // The flag follows the position even though this dataset has no dates and no filter to
        // apply it to.
        QVERIFY(renderer.timeFilterActive());
        renderer.setTimeFilterPosition(9);
        QVERIFY(!renderer.timeFilterActive());
        // Unlike with a filter, switching off sends the slider nothing, and the time text stays
        // empty.
        QCOMPARE(seen.matching("slider"), QStringList());
        QCOMPARE(renderer.collectionTimeText(), QString());
        QCOMPARE(redraws.count(), 2);
    }

    // A project has no dates: its photographs are undated and no position hides them.
    void timeFilterKeepsProjectPhotographs()
    {
        QString rasters;
        for (int i = 0; i < 3; ++i)
            rasters += QStringLiteral(R"(<PlexaRaster><Plane fileName="./%1.jpg"/></PlexaRaster>)").arg(i);
        const QString path = folder.filePath("set.plexa");
        // The project uses the quad.ply written by initTestCase and lists three images without any
        // dates.
        QVERIFY(TestFiles::writeFile(path, (R"(<PlexaProject><MeshGroup><PlexaMesh filename="./quad.ply"/></MeshGroup>)"
                                            "<RasterGroup>" + rasters + "</RasterGroup></PlexaProject>")
                                               .toUtf8()));
        scene_renderer renderer;
        renderer.open(path);
        QVERIFY(renderer.filter().timeFilter());
        // These stay below 9, which would switch the filter off and prove nothing about undated
        // photographs.
        for (int position : {0, 4, 8}) {
            renderer.setTimeFilterPosition(position);
            const std::vector<int> visible = renderer.filter().timeFilter()->visiblePhotos();
            QCOMPARE(QList<int>(visible.begin(), visible.end()), (QList<int>{0, 1, 2}));
        }
    }

    // Moves to a photograph by id or by geographic position put the camera
    // on the photograph's own; ids outside the collection move nothing.
    void movesToPhotographs()
    {
        scene_renderer renderer;
        renderer.init(SceneView::width, SceneView::height, nullptr);
        renderer.open(writeIndex("set.qdx", SceneDataset::collection(false, threeDays)));
        QKeyEvent immediateMoves(QEvent::KeyRelease, Qt::Key_I, Qt::NoModifier);
        renderer.keyRelease(&immediateMoves);
        const ImageCollectionRenderer *photos = renderer.photos().activeRenderer();
        QVERIFY(photos);

        renderer.go_to_id(2);
        QVERIFY(renderer.navigator().cameraController()->current() == photos->shot(2));
        // The ids directly before and after the valid range 0 to 2. The camera must stay on
        // photograph 2, where the previous move left it.
        for (int outside : {-1, 3}) {
            renderer.go_to_id(outside);
            QVERIFY(renderer.navigator().cameraController()->current() == photos->shot(2));
        }
        // One second of longitude east of photo 0 is photo 1.
        renderer.go_to(QStringLiteral("8.0003 39"));
        // The text gives longitude, then latitude. One second is 1/3600 = 0.00028 degree, so
        // 8.0003 is about 1.08 seconds: nearest to photograph 1, without matching it exactly.
        QVERIFY(renderer.navigator().cameraController()->current() == photos->shot(1));
        QCOMPARE(renderer.navigator().viewState(), ViewState::Scene);
    }

private:
    // Several tests reuse the same name and overwrite the file, so each writes its index before
    // opening it. QVERIFY returns no value and cannot be used here; a failed write gives an empty
    // path instead.
    QString writeIndex(const QString &name, const QByteArray &collections = {})
    {
        const QString path = folder.filePath(name);
        if (!TestFiles::writeFile(path, SceneDataset::index(QStringLiteral("./quad.ply"), 5, collections)))
            return {};
        return path;
    }

    QTemporaryDir folder;
};

TORVEX_REGISTER_TEST(TestSceneLoad);
#include "tst_SceneLoad.moc"
