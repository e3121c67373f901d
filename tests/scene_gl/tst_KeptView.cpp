// What the user sees stays true: the information texts tell of the
// photograph on screen after arrow-key moves, an open that fails leaves the
// dataset shown, and a reload keeps the view where it was.
#include "SceneDataset.h"
#include "SceneEvents.h"
#include "SceneView.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <photos/collection/ImageCollectionRenderer.h>
#include <scene/scene_renderer.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QStringList fourDays{QStringLiteral("2010:01:01 00:00:00"), QStringLiteral("2010:01:02 00:00:00"),
                           QStringLiteral("2010:01:03 00:00:00"), QStringLiteral("2010:01:04 00:00:00")};

}

class TestKeptView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(SceneDataset::writePly(folder.filePath("quad.ply"), {{1, 0, QColor(Qt::red)}}));
        QVERIFY(TestFiles::writeFile(
            folder.filePath("set.qdx"),
            SceneDataset::index(QStringLiteral("./quad.ply"), 5, SceneDataset::collection(false, fourDays))));
    }

    void init()
    {
        renderer = std::make_unique<scene_renderer>();
        view = std::make_unique<SceneView>(*renderer);
        view->frame();
        // Moves jump (key I), which spares the tests the glides' time.
        SceneEvents::key(*renderer, QEvent::KeyRelease, Qt::Key_I);
        renderer->open(folder.filePath("set.qdx"));
        QVERIFY(renderer->photos().activeRenderer());
        QVERIFY(SceneEvents::glideToTheEnd(*renderer));
    }

    void cleanup()
    {
        view.reset();
        renderer.reset();
    }

    // Photographs lie along x: Right, Right, Left step 0 → 1 → 2 → 1, and
    // after each glide the texts are those of the photograph on screen.
    void textsFollowArrowKeyMoves()
    {
        const ImageCollectionRenderer *photos = renderer->photos().activeRenderer();
        QCOMPARE(photos->current(), 0);
        // The camera passes other photographs as it glides.
        SceneEvents::key(*renderer, QEvent::KeyRelease, Qt::Key_I);
        QVERIFY(renderer->navigator().animatedMoves());
        const QList<QPair<int, int>> steps{{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1}};
        for (const auto &[key, photo] : steps) {
            SceneEvents::key(*renderer, QEvent::KeyRelease, key);
            QVERIFY(SceneEvents::glideToTheEnd(*renderer));
            QCOMPARE(photos->current(), photo);
            QCOMPARE(renderer->imageTimeText(), u' ' + fourDays[photo]);
            QVERIFY(renderer->gpsText().contains(QStringLiteral("Alt: %1.0 m").arg(photo)));
        }
    }

    // Nothing of the dataset shown goes before the new index has been read.
    void failedOpenKeepsTheDataset_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("namesThePath");
        QTest::newRow("missing file") << folder.filePath("absent.qdx") << true;
        QTest::newRow("a folder, no index") << folder.path() << false;
        QTest::newRow("unreachable server") << SceneDataset::unreachableIndex() << true;
    }
    void failedOpenKeepsTheDataset()
    {
        QFETCH(QString, path);
        QFETCH(bool, namesThePath);
        const QString workingFolder = QDir::currentPath();
        QSignalSpy stops(renderer.get(), &scene_renderer::stop);
        QSignalSpy errors(renderer.get(), &scene_renderer::error);
        const korm::Shotf camera = renderer->navigator().camera();
        renderer->open(path);
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 20000);
        QDir::setCurrent(workingFolder);
        if (namesThePath)
            QVERIFY(errors.first().at(1).toString().endsWith(u'\n' + path));
        QCOMPARE(stops.count(), 0);
        QVERIFY(renderer->modelLoaded());
        QCOMPARE(renderer->photos().activeRenderer()->photoCount(), 4);
        QVERIFY(renderer->navigator().camera() == camera);
        // A reload reads the dataset shown, not the one that failed.
        QSignalSpy loads(renderer.get(), &scene_renderer::loaded);
        renderer->reload_images();
        QCOMPARE(loads.count(), 1);
    }

    // R, F3 and the host's reload without a number keep the photograph and
    // the camera; they do not go back to the start camera.
    void reloadKeepsTheView_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("reload_images()") << 0;
        QTest::newRow("key R") << int(Qt::Key_R);
        QTest::newRow("key F3, with the model") << int(Qt::Key_F3);
    }
    void reloadKeepsTheView()
    {
        QFETCH(int, how);
        renderer->go_to_id(2);
        QVERIFY(SceneEvents::glideToTheEnd(*renderer));
        const korm::Shotf camera = renderer->navigator().camera();
        QSignalSpy loads(renderer.get(), &scene_renderer::loaded);
        if (how == 0)
            renderer->reload_images();
        else
            SceneEvents::key(*renderer, QEvent::KeyRelease, how);
        QCOMPARE(loads.count(), 1);
        QVERIFY(!renderer->navigator().moving());
        QVERIFY(renderer->navigator().camera() == camera);
        renderer->updateCamera();
        QCOMPARE(renderer->photos().activeRenderer()->current(), 2);
        QCOMPARE(renderer->imageTimeText(), u' ' + fourDays[2]);
    }

private:
    QTemporaryDir folder;
    std::unique_ptr<scene_renderer> renderer;
    std::unique_ptr<SceneView> view;
};

TORVEX_REGISTER_TEST(TestKeptView);
#include "tst_KeptView.moc"
