// A dataset made by dataset-build, opened by the whole viewer as a host opens
// it: every photograph in one of the two bars, the minimap's dots, the time
// filter over the EXIF dates, and GO_TO_GEO_POSITION with a photograph's own
// GPS position going to that photograph.
#include "ColmapFixture.h"
#include "TestRegistry.h"
#include "ViewerWindow.h"

#include <dataset/TimeFilter.h>
#include <photos/bars/ThumbnailBar.h>
#include <photos/collection/ImageCollectionRenderer.h>
#include <photos/overlays/minimap.h>
#include <scene/GLWidget.h>
#include <scene/scene_renderer.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr double metresPerDegree = 3600 * 30.922080775909325;

}

class tst_DatasetInViewer : public QObject {
    Q_OBJECT

private slots:
    void opensWithEveryFeature()
    {
        // The fixture's photographs, dated, with GPS on an east-west line of
        // cameras scaled from the reconstruction's units.
        QTemporaryDir dir;
        const fixture::Model model = fixture::sampleModel();
        const QString images = dir.filePath(QStringLiteral("images")), sparse = dir.filePath(QStringLiteral("sparse"));
        QVERIFY(fixture::savePhotographs(model, images));
        fixture::writeBinary(model, sparse);
        for (std::size_t i = 0; i < model.images.size(); ++i) {
            const korm::Point3d c = fixture::centreOf(model.images[i]);
            QVERIFY(fixture::writeExif(images + u'/' + model.images[i].name,
                                       QStringLiteral("2025:06:%1 10:00:00").arg(10 + i), 46.1 - c.z / metresPerDegree,
                                       8.95 + c.x / (metresPerDegree * std::cos(46.1 * 3.141592653589793 / 180)), 214 + c.y));
        }
        QProcess build;
        const QString out = dir.filePath(QStringLiteral("dataset"));
        build.start(QStringLiteral(DATASET_BUILD_PATH), {sparse, out, QStringLiteral("--images"), images,
                                                         QStringLiteral("--collections"), QStringLiteral("folder")});
        QVERIFY(build.waitForFinished(120000));
        const QString summary = QString::fromUtf8(build.readAllStandardOutput());
        QVERIFY2(build.exitCode() == 0 && summary.contains(QStringLiteral("geo fit on 14 photographs")), qPrintable(summary));

        const std::unique_ptr<MainWindow> window = shownViewerWindow();
        QVERIFY(window);
        scene_renderer &scene = scene_renderer::instance();
        QSignalSpy loaded(&scene, &scene_renderer::loaded);
        window->read_message(QStringLiteral("LOAD ") + out + QStringLiteral("/dataset.qdx"));
        QVERIFY(QTest::qWaitFor([&] { return !loaded.isEmpty() && window->view()->isRendering(); }, 60000));

        // Both bars: the square's six photographs at the bottom, the street's eight at the top.
        QCOMPARE(scene.photos().bars().bar(0)->strip().size(), 6);
        QCOMPARE(scene.photos().bars().bar(1)->strip().size(), 8);
        QCOMPARE(scene.photos().activeRenderer()->photoCount(), 6);
        QCOMPARE(int(scene.overlays().minimapWidget()->positions().size()), 6);
        // The time filter spans the bottom collection's dates (images 8 to 13).
        const TimeFilter *filter = scene.filter().timeFilter();
        QVERIFY(filter && filter->earliest() >= 0);
        QCOMPARE(filter->currentTime(), QDateTime(QDate(2025, 6, 23), QTime(10, 0)));

        // The square's first and last photographs (by time), each by its own GPS position.
        const auto goTo = [&](const fixture::Image &image) {
            const korm::Point3d c = fixture::centreOf(image);
            const double latitude = 46.1 - c.z / metresPerDegree;
            const double longitude = 8.95 + c.x / (metresPerDegree * std::cos(46.1 * 3.141592653589793 / 180));
            window->read_message(QStringLiteral("GO_TO_GEO_POSITION %1 %2").arg(longitude, 0, 'f', 9).arg(latitude, 0, 'f', 9));
        };
        goTo(model.images[8]);
        QTRY_COMPARE_WITH_TIMEOUT(scene.photos().activeRenderer()->current(), 0, 20000);
        goTo(model.images[13]);
        QTRY_COMPARE_WITH_TIMEOUT(scene.photos().activeRenderer()->current(), 5, 20000);
    }
};

TORVEX_REGISTER_TEST(tst_DatasetInViewer);
#include "tst_DatasetInViewer.moc"
