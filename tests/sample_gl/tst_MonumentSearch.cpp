// The point search on the sample, in the viewer's main window: from the start
// view, the first ground photograph's, a point on the face of the monument
// the start view looks at. Every other ground photograph faces the monument,
// the rest turn to the buildings; the photographs round the monument's other
// sides see other faces. Ctrl+click and the host command find the same ones.
#include "TestRegistry.h"

#include "ViewerWindow.h"

#include "RestingFrame.h"

#include <SampleGenerator.h>
#include <SoftwareRenderer.h>
#include <ViewerCamera.h>

#include <photos/collection/ImageCollectionRenderer.h>
#include <scene/GLWidget.h>
#include <scene/SceneSurfaceFormat.h>
#include <scene/scene_renderer.h>
#include <shell/GlobalOptions.h>
#include <shell/MainWindow.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

constexpr quint64 testSeed = 7;
constexpr double viewerFieldOfView = 48.0;
// On the face of the monument's shaft towards +x (the sample's east), 6 m up.
const korm::Point3d onTheMonument(0.78, 6, 0);

}

class tst_MonumentSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void findsThePhotographsFacingTheMonument();
    void cleanupTestCase();

private:
    // Where the point shows in the view from the start camera; y from the top.
    QPoint pointInStartView(QSize size) const;
    // Waits until the view rests on photograph `id`, the destination of a search.
    bool restsOn(int id);

    QTemporaryDir m_dir;
    std::unique_ptr<SampleGenerator> m_generator;
    std::unique_ptr<MainWindow> m_window;
};

void tst_MonumentSearch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_generator = std::make_unique<SampleGenerator>(SampleOptions{testSeed, true});
    QString error;
    QVERIFY2(m_generator->run(m_dir.path(), error), qPrintable(error));
    m_window = shownViewerWindow();
    QVERIFY(m_window);
}

QPoint tst_MonumentSearch::pointInStartView(QSize size) const
{
    const korm::Shotd &start = m_generator->cameras().photos().front().camera;
    double x = 0, y = 0, depth = 0;
    SoftwareRenderer::project(viewerCamera(start, size.width(), size.height(), viewerFieldOfView), onTheMonument, x, y,
                              depth);
    return QPoint(int(x), int(y));
}

bool tst_MonumentSearch::restsOn(int id)
{
    return !restingFrame(m_window->view()).isNull() && scene_renderer::instance().photos().activeRenderer()->current() == id;
}

void tst_MonumentSearch::findsThePhotographsFacingTheMonument()
{
    m_window->read_message(QStringLiteral("LOAD ") + m_dir.filePath(QStringLiteral("sample.qdx")));
    GLWidget *view = m_window->view();
    const QImage start = restingFrame(view);
    QVERIFY2(!start.isNull(), "the view did not come to rest after the load");
    const QPoint at = pointInStartView(start.size());
    QVERIFY(QRect(QPoint(0, 0), start.size()).contains(at));

    // The ground photographs, in the bottom collection's order.
    std::vector<korm::Shotd> ground;
    for (const SamplePhoto &photo : m_generator->cameras().photos())
        if (photo.collection == 0)
            ground.push_back(photo.camera);
    scene_renderer &scene = scene_renderer::instance();
    QSignalSpy clicked(&scene, &scene_renderer::photosFound);
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, at);
    QCOMPARE(clicked.size(), 1);
    const std::vector<int> found = clicked.front().front().value<std::vector<int>>();
    QCOMPARE(scene.filter().foundPhotos(), found);
    QCOMPARE(scene.filter().foundCollection(), 0);

    // The start photograph is one; every one faces the monument (even) and
    // stands on the side of the face (east of it).
    QVERIFY(std::find(found.begin(), found.end(), 0) != found.end());
    for (int id : found) {
        QVERIFY2(id % 2 == 0, qPrintable(QString::number(id)));
        QVERIFY2(ground[size_t(id)].viewpoint.x > onTheMonument.x, qPrintable(QString::number(id)));
    }
    // A photograph faces the monument from the far side: the monument hides
    // the face from it, although the point lies inside its picture.
    bool fromTheFarSide = false;
    for (size_t i = 0; i < ground.size(); i += 2)
        fromTheFarSide |= ground[i].viewpoint.x < -onTheMonument.x;
    QVERIFY(fromTheFarSide);

    // The found stay bright, the others dim, and the view goes to the best.
    QVERIFY(restsOn(found.front()));
    const ImageCollectionRenderer &photos = *scene.photos().activeRenderer();
    QVERIFY(photos.filterEnabled());
    for (int i = 0; i < photos.photoCount(); ++i)
        QCOMPARE(photos.passesFilter(i), std::find(found.begin(), found.end(), i) != found.end());
    QTest::keyClick(view, Qt::Key_Escape);
    QCOMPARE(scene.filter().foundCollection(), -1);

    // Back on the start photograph, the host asks about the same pixel.
    m_window->read_message(QStringLiteral("RELOAD_IMAGES 0"));
    QVERIFY(restsOn(0));
    m_window->read_message(QStringLiteral("FIND_PHOTOS %1 %2").arg(at.x()).arg(at.y()));
    QCOMPARE(scene.filter().foundPhotos(), found);
}

void tst_MonumentSearch::cleanupTestCase()
{
    if (m_window)
        m_window->read_message(QStringLiteral("CLOSE"));
    m_window.reset();
}

TORVEX_REGISTER_TEST(tst_MonumentSearch);
#include "tst_MonumentSearch.moc"
