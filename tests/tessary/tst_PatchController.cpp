// The patch pipeline's controller without GL: the frame-rate loop, the hand-over
// of requests, and a model taken out of running stages.
#include "PatchRequests.h"
#include "TessarySamples.h"
#include "TestRegistry.h"
#include "ViewMatrices.h"

#include <Controller.h>
#include <Tessary.h>

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <time.h>

using tessary::Controller;
using tessary::Frustum;
using tessary::Tessary;
using tessary::TessaryToken;
using tessary::ViewStillness;

namespace {

// A camera at (x, 0, 2) looking along -z.
Frustum viewFrom(float x)
{
    const auto projection = ViewMatrices::perspective(48, 1, 0.1f, 100);
    const auto modelview = ViewMatrices::translation(-x, 0, -2);
    const int viewport[4] = {0, 0, 256, 256};
    Frustum view;
    view.setView(projection.data(), modelview.data(), viewport);
    return view;
}

// Frames as the viewer draws them, each `apart` milliseconds after the last,
// from a camera at (x, 0, 2).
struct ViewFrames {
    Controller &controller;
    qint64 now = 1000;

    void draw(float x, qint64 apart)
    {
        controller.beginFrame(now += apart);
        controller.takeView(viewFrom(x));
    }
    void expectTarget(float target) const
    {
        QCOMPARE(controller.renderer.targetError, target);
        QCOMPARE(controller.prioritizer.targetError, target);
    }
};

// CPU seconds the whole process used so far.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

bool allOnGpu(const Tessary &t)
{
    for (const TessaryToken *token : t.tokens)
        if (!token || token->state.loadAcquire() != 0)
            return false;
    return !t.tokens.empty();
}

// Waits up to 20 s for every patch of the model to be on the GPU stage.
bool waitAllOnGpu(const Tessary &t)
{
    QDeadlineTimer deadline(20000);
    while (!allOnGpu(t) && !deadline.hasExpired())
        QTest::qWait(5);
    return allOnGpu(t);
}

}

class TestPatchController : public QObject {
    Q_OBJECT
private slots:
    // The first frame sets the floor 1.0; 10 frames per second then raise the
    // error by 1.2 a frame; 100 frames per second lower it by 0.8 down to 1.0.
    void adaptiveError()
    {
        Controller controller;
        QCOMPARE(controller.renderer.targetError, 4.0f);
        QCOMPARE(controller.prioritizer.targetError, 4.0f);
        qint64 now = 1000;
        controller.beginFrame(now);
        QCOMPARE(controller.error, 1.0f);
        QCOMPARE(controller.frame, 1);
        float expected = 1;
        for (int i = 0; i < 10; ++i) {
            controller.beginFrame(now += 100);
            expected *= 1.2f;
            QVERIFY(controller.fps < 25);
            QCOMPARE(controller.error, expected);
            QCOMPARE(controller.renderer.targetError, expected);
            QCOMPARE(controller.prioritizer.targetError, expected);
        }
        for (int i = 0; i < 60; ++i) {
            const float before = controller.error;
            controller.beginFrame(now += 10);
            QVERIFY(controller.error >= 1.0f);
            if (controller.fps > 35)
                QCOMPARE(controller.error, std::max(before * 0.8f, 1.0f));
        }
        QCOMPARE(controller.error, 1.0f);
        QCOMPARE(controller.frame, 71);
        QCOMPARE(controller.prioritizer.frame, 71);
    }

    // Near the target rate nothing changes.
    void steadyRateKeepsError()
    {
        Controller controller;
        controller.fps = 30;
        controller.error = 3;
        controller.lastTime = 1000;
        controller.beginFrame(1033);
        QCOMPARE(controller.error, 3.0f);
        QCOMPARE(controller.renderer.targetError, 4.0f);
    }

    // Slow frames of a moving view raise the adaptive target; frames of a view
    // that stays where it is (the mouse hovering, patches arriving) leave the
    // loop alone, and once the view has been still for a moment both walks
    // take the finest target, until the view moves again.
    void stillViewRefinesToFinest()
    {
        Controller controller;
        ViewFrames frames{controller};
        for (int x = 0; x < 10; ++x)
            frames.draw(float(x), 100);
        // Its first frame measures the last frame of the move.
        frames.draw(9, 100);
        const float moving = controller.error;
        QVERIFY(moving > 4);
        frames.expectTarget(moving);
        QCOMPARE(controller.refineDelay(frames.now), ViewStillness::settleMs - 100);
        QCOMPARE(controller.refineDelay(frames.now + 250), qint64(0));

        frames.draw(9, 100);
        frames.expectTarget(moving);
        frames.draw(9, 100);
        frames.expectTarget(Controller::finestError);
        QCOMPARE(controller.refineDelay(frames.now), qint64(-1));
        for (int hover = 0; hover < 150; ++hover)
            frames.draw(9, 100);
        QCOMPARE(controller.error, moving);
        frames.expectTarget(Controller::finestError);

        // The idle pause before it is no frame of the move.
        frames.draw(10, 5000);
        QCOMPARE(controller.error, moving);
        frames.expectTarget(moving);
        QCOMPARE(controller.refineDelay(frames.now), ViewStillness::settleMs);
        frames.draw(11, 100);
        QCOMPARE(controller.error, moving * 1.2f);
    }

    // A moving view drawn fast enough is at the finest target already: there
    // is nothing to refine. With the loop off the targets stay as they are.
    void nothingToRefine()
    {
        Controller controller;
        ViewFrames frames{controller};
        for (int x = 0; x < 5; ++x)
            frames.draw(float(x), 10);
        frames.expectTarget(Controller::finestError);
        QCOMPARE(controller.refineDelay(frames.now), qint64(-1));

        Controller fixed;
        fixed.targetFps = 0;
        fixed.renderer.targetError = 2;
        fixed.prioritizer.targetError = 3;
        ViewFrames still{fixed};
        for (int i = 0; i < 10; ++i)
            still.draw(0, 100);
        QCOMPARE(fixed.renderer.targetError, 2.0f);
        QCOMPARE(fixed.prioritizer.targetError, 3.0f);
        QCOMPARE(fixed.refineDelay(still.now), qint64(-1));
    }

    void endFrameQueuesRequests()
    {
        Tessary t;
        t.entries.resize(2);
        Controller controller;
        TessaryToken *token = t.token(1);
        token->state.storeRelaxed(-1);
        token->nextPriority = {7, 1};
        controller.requests.push_back(token);
        controller.endFrame(false);
        QCOMPARE(controller.requests.size(), std::size_t(1));
        QVERIFY(controller.provider.heap.empty());
        controller.endFrame(true);
        QVERIFY(controller.requests.empty());
        QCOMPARE(controller.provider.heap.size(), std::size_t(1));
        QCOMPARE(token->priority.value, 7.0f);
    }

    // A model forgotten while its patches load, or once they are all on the
    // GPU stage, leaves nothing behind in the stages (the sanitizer builds
    // see any later use of the freed model).
    void forgetModelInRunningStages_data()
    {
        QTest::addColumn<bool>("waitForGpu");
        QTest::newRow("while loading") << false;
        QTest::newRow("all on the GPU stage") << true;
    }

    void forgetModelInRunningStages()
    {
        QFETCH(bool, waitForGpu);
        QTemporaryDir folder;
        const QString path = folder.filePath("sample.tessary");
        QVERIFY(TessarySamples::writeSample(path, TessarySamples::bytesOf(TessarySamples::samplePatches())));
        Controller controller;
        controller.start();
        auto t = std::make_unique<Tessary>();
        QVERIFY(t->open(path, true));
        Tessary other;
        QVERIFY(other.open(path, true));
        requestAll(controller, other, 1);
        requestAll(controller, *t, 1);
        if (waitForGpu) {
            QVERIFY(waitAllOnGpu(*t));
            QVERIFY(controller.gpu.used > 0);
        }
        controller.forget(t.get());
        for (const TessaryToken *token : t->tokens)
            QVERIFY(!token->data);
        for (auto *level : {static_cast<Provider<TessaryToken> *>(&controller.provider),
                            static_cast<Provider<TessaryToken> *>(&controller.ram),
                            static_cast<Provider<TessaryToken> *>(&controller.gpu)}) {
            // The stage workers run again after forget().
            QMutexLocker lock(&level->mutex);
            for (const TessaryToken *token : level->heap)
                QVERIFY(token->tessary == &other);
        }
        t.reset();
        // The other model goes on loading.
        QVERIFY(waitAllOnGpu(other));
        controller.forget(&other);
        QCOMPARE(quint64(controller.ram.used), quint64(0));
        QCOMPARE(quint64(controller.gpu.used), quint64(0));
    }

    // With its model gone the stages have nothing to do, and their workers
    // sleep though no frame asks whether they stream any more.
    void workersSleepOnceModelIsForgotten()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("sample.tessary");
        QVERIFY(TessarySamples::writeSample(path, TessarySamples::bytesOf(TessarySamples::samplePatches())));
        Controller controller;
        controller.start();
        Tessary t;
        QVERIFY(t.open(path, true));
        requestAll(controller, t, 1);
        QVERIFY(waitAllOnGpu(t));
        controller.forget(&t);

        // Two polling workers would use about the whole time, or more.
        constexpr int wallMs = 1000;
        const double before = processSeconds();
        QThread::msleep(wallMs);
        const double used = processSeconds() - before;
        QVERIFY2(used < 0.1 * wallMs / 1000, qPrintable(QString::number(used)));
    }
};

TORVEX_REGISTER_TEST(TestPatchController);

#include "tst_PatchController.moc"
