// Ctrl+click on the model finds the photographs that see it there, with a
// real GL view: the depth the frame left under the mouse, the ranking, the
// dimming of the others through the time filter's mechanism, the move to the
// best one, and Esc.
#include "SceneDataset.h"
#include "SceneEvents.h"
#include "SceneView.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <photos/collection/ImageCollectionRenderer.h>
#include <scene/touch_camera_controller.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A red square of side 2 at z = 0 facing the start camera at (0, 0, 10),
// which is photograph 0's. Every photograph looks along -z: 1 sees the
// square's middle from nearer than 0; 2 stands too far to the side, 3 too far
// back for its depth, 4 behind the square.
const QList<SceneDataset::Photo> photos{
    {0, 0, 10, 35, 6}, {0.5f, 0, 6, 35, 5}, {8, 0, 10, 35, 5}, {0, 0, 30, 35, 5}, {0, 0, -5, 35, 5}};

const QPoint middle(SceneView::width / 2, SceneView::height / 2);
// Above the square, where no overlay lies.
const QPoint aboveTheSquare(SceneView::width / 2, 6);

void ctrlClick(scene_renderer &renderer, QPoint at)
{
    using SceneEvents::mouse;
    mouse(renderer, QEvent::MouseMove, at, Qt::NoButton);
    mouse(renderer, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::ControlModifier);
    mouse(renderer, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::ControlModifier);
}

}

class TestPointSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(SceneDataset::writePly(folder.filePath("quad.ply"), {{1, 0, QColor(Qt::red)}}));
        QVERIFY(TestFiles::writeFile(folder.filePath("set.qdx"),
                                     SceneDataset::index("./quad.ply", 10, SceneDataset::photoCollection(photos))));
    }

    // Moves jump, so that a frame lands on the destination.
    void init()
    {
        renderer = std::make_unique<scene_renderer>();
        view = std::make_unique<SceneView>(*renderer);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        renderer->open(folder.filePath("set.qdx"));
        QVERIFY(renderer->photos().activeRenderer());
        SceneEvents::key(*renderer, QEvent::KeyRelease, Qt::Key_I);
        view->frame();
        QVERIFY(camera() == shot(0));
    }

    void cleanup()
    {
        view.reset();
        renderer.reset();
    }

    // Found best first; the others dim while the found stay bright, and the
    // view goes to the best. Esc ends it.
    void ctrlClickFindsDimsAndEscClears()
    {
        QSignalSpy found(renderer.get(), &scene_renderer::photosFound);
        ctrlClick(*renderer, middle);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.front().front().value<std::vector<int>>(), (std::vector<int>{1, 0}));
        QCOMPARE(renderer->filter().foundCollection(), 0);
        QCOMPARE(renderer->filter().foundPhotos(), (std::vector<int>{1, 0}));

        view->frame();
        QVERIFY(camera() == shot(1));
        const ImageCollectionRenderer &group = *renderer->photos().activeRenderer();
        QVERIFY(group.filterEnabled());
        for (int i = 0; i < photos.size(); ++i)
            QCOMPARE(group.passesFilter(i), i <= 1);

        SceneEvents::key(*renderer, QEvent::KeyRelease, Qt::Key_Escape);
        QCOMPARE(renderer->filter().foundCollection(), -1);
        view->frame();
        QVERIFY(!group.filterEnabled());
        QVERIFY(camera() == shot(1));
    }

    // Where the view shows no model, or shows a photograph flat, nothing is
    // searched and nothing moves; a plain click does not search.
    void nothingWithoutModel_data()
    {
        QTest::addColumn<bool>("photoView");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("background") << false << aboveTheSquare;
        QTest::newRow("photo view") << true << middle;
    }
    void nothingWithoutModel()
    {
        QFETCH(bool, photoView);
        QFETCH(QPoint, at);
        if (photoView) {
            SceneEvents::mouse(*renderer, QEvent::MouseMove, middle, Qt::NoButton);
            SceneEvents::mouse(*renderer, QEvent::MouseButtonDblClick, middle, Qt::LeftButton);
            QCOMPARE(renderer->navigator().viewState(), ViewState::PhotoZoom2);
            view->frame();
        }
        QSignalSpy found(renderer.get(), &scene_renderer::photosFound);
        ctrlClick(*renderer, at);
        QCOMPARE(found.size(), 1);
        QVERIFY(found.front().front().value<std::vector<int>>().empty());
        QCOMPARE(renderer->filter().foundCollection(), -1);
        view->frame();
        QVERIFY(camera() == shot(0));
    }

    // The time filter slider takes over from a search.
    void timeFilterClearsTheSearch()
    {
        ctrlClick(*renderer, middle);
        QCOMPARE(renderer->filter().foundCollection(), 0);
        renderer->setTimeFilterPosition(9);
        QCOMPARE(renderer->filter().foundCollection(), -1);
        QVERIFY(renderer->filter().foundPhotos().empty());
    }

private:
    korm::Shotf shot(int i) const { return renderer->photos().activeRenderer()->shot(i); }
    korm::Shotf camera() const { return renderer->navigator().cameraController()->current(); }

    QTemporaryDir folder;
    std::unique_ptr<scene_renderer> renderer;
    std::unique_ptr<SceneView> view;
};

TORVEX_REGISTER_TEST(TestPointSearch);
#include "tst_PointSearch.moc"
