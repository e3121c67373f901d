// A Tessary model drawn as the scene draws it, frame after frame, asking the
// patch controller at the end of each frame whether to draw another: the
// answer turns false once the whole cut the walks want is on screen.
#include "GlView.h"
#include "TestRegistry.h"

#include "../tessary/BumpyGrid.h"

#include <models/TessaryModel3D.h>

#include <Controller.h>
#include <TessaryBuilder.h>

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

class TestTessaryStreaming : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(GlView::create(frame_), "no OpenGL context with a framebuffer object");
    }

    void lastFrameShowsWholeCut()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("ripples.tessary");
        tessary::BuildOptions options;
        options.patchSize = 64;
        tessary::BuildSummary summary;
        QString error;
        QVERIFY2(tessary::buildTessary(BumpyGrid::mesh(40), path, options, summary, error), qPrintable(error));

        TessaryModel3D model;
        QVERIFY(model.load(path));
        model.prepare(nullptr);
        tessary::Controller &controller = tessary::Controller::instance();
        int frames = 0;
        bool streaming = true;
        QDeadlineTimer deadline(30000);
        while (streaming && !deadline.hasExpired()) {
            GlView::begin(true);
            glTranslatef(0, 0, -1.5f);
            model.render();
            streaming = controller.streaming();
            ++frames;
        }
        QVERIFY(!streaming);
        // The first frame has nothing resident to draw.
        QVERIFY(frames > 1);
        QVERIFY(!controller.renderer.missing);
        QVERIFY(controller.renderer.primitives > 0);
        QVERIFY(frame_.readBack());
        QVERIFY(frame_.at(GlView::side / 2, GlView::side / 2) != GlView::background);
        QCOMPARE(frame_.at(1, 1), GlView::background);
        // Idle workers sleep behind closed gates.
        QVERIFY(!controller.provider.gate.close());
        QVERIFY(!controller.ram.gate.close());
    }

private:
    OffscreenFrame frame_{GlView::side};
};

TORVEX_REGISTER_TEST(TestTessaryStreaming);

#include "tst_TessaryStreaming.moc"
