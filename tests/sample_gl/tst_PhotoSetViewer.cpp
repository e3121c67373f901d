// Many photographs through the whole viewer, loaded as a host loads them: the
// sample tool's datasets of cheap photographs (numbered flat pictures with
// DDS thumbnails) around the sample place. What a load builds for each
// photograph (tokens, thumbnails, the renderers' records, the minimap's
// places, neighbours, dates) costs little memory beyond the pictures the
// caches hold; with the caches at work every thumbnail the bars draw shows
// its own picture, and then the viewer comes to rest.
#include "TestRegistry.h"

#include "ViewerWindow.h"

#include "KeepsWorking.h"

#include <PhotoSetGenerator.h>

#include <photos/collection/ImageCollectionRenderer.h>
#include <photos/cache/PCController.h>
#include <photos/bars/ThumbnailBar.h>
#include <scene/GLWidget.h>
#include <scene/SceneSurfaceFormat.h>
#include <scene/scene_renderer.h>
#include <shell/GlobalOptions.h>
#include <shell/MainWindow.h>

#include <QApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVEX_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TORVEX_OWN_ALLOCATOR 1
#endif

namespace {

constexpr quint64 testSeed = 11;
constexpr int fewerPhotos = 150;
constexpr int morePhotos = 600;
// Heap a load may keep for each photograph it adds, pictures aside.
constexpr double heapPerPhoto = 2048;

// Bytes of heap in use, freed blocks left out.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

}

class tst_PhotoSetViewer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void loadKeepsLittleMemoryPerPhotograph();
    void thumbnailsShowAndTheViewerRests();
    void cleanupTestCase();

private:
    // False when the dataset did not show in time.
    bool load(const QTemporaryDir &dataset);

    QTemporaryDir m_fewer, m_more;
    std::unique_ptr<MainWindow> m_window;
};

void tst_PhotoSetViewer::initTestCase()
{
    QString error;
    QVERIFY2(PhotoSetGenerator(testSeed, fewerPhotos).run(m_fewer.path(), error), qPrintable(error));
    QVERIFY2(PhotoSetGenerator(testSeed, morePhotos).run(m_more.path(), error), qPrintable(error));

    m_window = shownViewerWindow();
    QVERIFY(m_window);
}

bool tst_PhotoSetViewer::load(const QTemporaryDir &dataset)
{
    QSignalSpy loaded(&scene_renderer::instance(), &scene_renderer::loaded);
    m_window->read_message(QStringLiteral("LOAD ") + dataset.filePath(QStringLiteral("sample.qdx")));
    GLWidget *view = m_window->view();
    return QTest::qWaitFor([&] { return !loaded.isEmpty() && view->isRendering(); }, 60000);
}

// The heap a load of the larger dataset holds beyond one of the smaller,
// with the caches paused from the start, so that no picture counts, and the
// window hidden, so that no frame does (the GL driver keeps memory for the
// frames it has drawn).
void tst_PhotoSetViewer::loadKeepsLittleMemoryPerPhotograph()
{
#ifdef TORVEX_OWN_ALLOCATOR
    QSKIP("the address sanitizer's allocator keeps its own accounts");
#endif
    scene_renderer &scene = scene_renderer::instance();
    const QMetaObject::Connection pause = connect(&scene, &scene_renderer::set_progress_bar, this, [&scene] {
        if (scene.photos().cacheController())
            scene.photos().cacheController()->setPaused(true);
    });
    m_window->hide();
    const auto guard = qScopeGuard([this, pause] {
        disconnect(pause);
        m_window->show();
    });
    const auto heapOnceLoaded = [this](const QTemporaryDir &dataset) {
        if (!load(dataset))
            return qint64(-1);
        QTest::qWait(100);
        malloc_trim(0);
        return heapInUse();
    };
    // The smaller one twice: the first load also makes what every load reuses.
    heapOnceLoaded(m_fewer);
    const qint64 fewer = heapOnceLoaded(m_fewer);
    const qint64 more = heapOnceLoaded(m_more);
    QVERIFY(fewer > 0 && more > 0);
    QCOMPARE(scene.photos().activeRenderer()->photoCount() + scene.photos().bars().bar(1)->strip().size(), morePhotos);
    const double perPhoto = double(more - fewer) / (morePhotos - fewerPhotos);
    QVERIFY2(perPhoto <= heapPerPhoto, qPrintable(QStringLiteral("%1 bytes per photograph").arg(perPhoto)));
}

// Budgets smaller than the pictures, so that the caches fill, choose and come
// to rest soon also under the sanitizers.
void tst_PhotoSetViewer::thumbnailsShowAndTheViewerRests()
{
    const int ram = GlobalOptions::ramUsageMB, gpu = GlobalOptions::gpuUsageMB;
    GlobalOptions::ramUsageMB = 48;
    GlobalOptions::gpuUsageMB = 24;
    const auto guard = qScopeGuard([ram, gpu] {
        GlobalOptions::ramUsageMB = ram;
        GlobalOptions::gpuUsageMB = gpu;
    });
    QVERIFY(load(m_more));
    const scene_renderer &scene = scene_renderer::instance();
    PCController *caches = scene.photos().cacheController();
    QVERIFY(!caches->isPaused());
    const auto shown = [&scene] {
        return scene.photos().bars().bar(0)->showsAllDrawnPictures() && scene.photos().bars().bar(1)->showsAllDrawnPictures();
    };
    QVERIFY2(QTest::qWaitFor(shown, 60000), "a thumbnail drawn in a bar still shows the placeholder");
    QVERIFY2(QTest::qWaitFor([caches] { return caches->isIdle(); }, 120000), "the photo caches kept loading");
    const QString working = keepsWorking(m_window->view());
    QVERIFY2(working.isEmpty(), qPrintable(working));
}

void tst_PhotoSetViewer::cleanupTestCase()
{
    m_window.reset();
}

TORVEX_REGISTER_TEST(tst_PhotoSetViewer);
#include "tst_PhotoSetViewer.moc"
