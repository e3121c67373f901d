// The controller's streaming answer over frames of a static view, without GL:
// true while patches arrive that the drawn cut needs, false once the cut
// cannot grow any more, with the stages' workers asleep behind closed gates.
#include "BumpyGrid.h"
#include "PatchGraph.h"
#include "TestFiles.h"
#include "TestRegistry.h"
#include "ViewMatrices.h"

#include <Controller.h>
#include <RamCache.h>
#include <LittleEndian.h>
#include <Tessary.h>
#include <TessaryBuilder.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>

using tessary::Controller;
using tessary::Tessary;
using tessary::TessaryToken;

namespace {

enum class Limit { None, GpuBudget, RamBudget, BrokenPatch, BrokenEarlyPatch };

// One frame as the viewer draws it, minus the GL: both walks on a fixed view
// of the whole model, the cut locked and unlocked, the frame's hand-over, then
// the question the scene asks at the end of its paint.
class Frames {
public:
    Frames(Controller &controller, Tessary &t) : controller(controller), t(t)
    {
        // A fixed target: the frame-rate loop stays out of the way.
        controller.targetFps = 0;
        controller.renderer.targetError = 0.5f;
        controller.prioritizer.targetError = 0.5f;
        look(0, 0, 1.5f);
    }

    // The camera above (x, y) at the distance given, looking down on the model.
    void look(float x, float y, float distance)
    {
        const auto projection = ViewMatrices::perspective(60, 1, 0.1f, 100);
        const auto modelview = ViewMatrices::translation(-x, -y, -distance);
        const int viewport[4] = {0, 0, 256, 256};
        controller.renderer.metric.getView(projection.data(), modelview.data(), viewport);
        controller.prioritizer.metric.getView(projection.data(), modelview.data(), viewport);
    }

    // Frames until the answer is false; false when it never came.
    bool settle()
    {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            QThread::msleep(2);
            if (!next())
                return true;
        }
        return false;
    }

    bool next()
    {
        controller.beginFrame(now += 33);
        controller.prioritizer.prioritize(&t);
        controller.renderer.lockCut(&t);
        drawn = controller.renderer.drawList.size();
        controller.renderer.unlock();
        controller.endFrame(true);
        return controller.streaming();
    }

    Controller &controller;
    Tessary &t;
    qint64 now = 1000;
    std::size_t drawn = 0;
};

// Counts the RAM stage's reports of patches it could not load; other
// messages go on to the test's own handler.
std::atomic<int> failedLoads{0};
QtMessageHandler testHandler = nullptr;

void countFailedLoads(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("could not load patch")))
        ++failedLoads;
    else
        testHandler(type, context, message);
}

// True when no gate of the stages was open; the check leaves them closed.
bool gatesClosed(Controller &controller)
{
    const bool providerOpen = controller.provider.gate.close();
    const bool ramOpen = controller.ram.gate.close();
    return !providerOpen && !ramOpen;
}

}

Q_DECLARE_METATYPE(Limit)

class TestPatchStreaming : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        tessary::BuildOptions options;
        options.patchSize = 64;
        tessary::BuildSummary summary;
        QString error;
        m_path = m_dir.filePath("ripples.tessary");
        QVERIFY2(tessary::buildTessary(BumpyGrid::mesh(48), m_path, options, summary, error), qPrintable(error));
        QVERIFY(summary.patches > 20);

        Tessary t;
        QVERIFY(t.open(m_path, true));
        m_lastEntry = quint32(t.entries.size() - 1);
        // The first patch the walk wants below the root's: the stages would
        // reach it right after the root.
        Controller controller;
        Frames frames(controller, t);
        controller.beginFrame(1000);
        controller.prioritizer.prioritize(&t);
        const auto &wanted = controller.requests;
        QVERIFY(!wanted.empty());
        const auto early = std::find_if(wanted.begin(), wanted.end(), [&wanted](const TessaryToken *token) {
            return token->nextPriority.value < wanted.front()->nextPriority.value;
        });
        QVERIFY(early != wanted.end());
        m_earlyEntry = (*early)->entry;
        QVERIFY(m_earlyEntry != m_lastEntry);
    }

    void idleOnceCutIsStable_data()
    {
        QTest::addColumn<Limit>("limit");
        QTest::newRow("budgets hold the cut") << Limit::None;
        QTest::newRow("GPU budget too small") << Limit::GpuBudget;
        QTest::newRow("RAM budget too small") << Limit::RamBudget;
        QTest::newRow("a patch cannot be read") << Limit::BrokenPatch;
        QTest::newRow("a patch early in priority order cannot be read") << Limit::BrokenEarlyPatch;
    }

    void idleOnceCutIsStable()
    {
        QFETCH(Limit, limit);
        const bool broken = limit == Limit::BrokenPatch || limit == Limit::BrokenEarlyPatch;
        const quint32 brokenEntry = limit == Limit::BrokenEarlyPatch ? m_earlyEntry : m_lastEntry;
        const QString path = broken ? brokenCopy(brokenEntry) : m_path;
        QVERIFY(!path.isEmpty());
        auto t = std::make_unique<Tessary>();
        QVERIFY(t->open(path, true));
        quint64 fileBytes = 0;
        quint64 largest = 0;
        for (const tessary::PatchEntry &e : t->entries) {
            fileBytes += e.size;
            largest = std::max<quint64>(largest, e.size);
        }
        Controller controller;
        if (limit == Limit::GpuBudget)
            controller.gpu.capacity = fileBytes / 5;
        if (limit == Limit::RamBudget)
            controller.ram.capacity = fileBytes / 5;
        controller.start();
        Frames frames(controller, *t);

        QVERIFY(frames.next());
        QCOMPARE(frames.drawn, std::size_t(0));
        QDeadlineTimer deadline(30000);
        bool streaming = true;
        while (streaming && !deadline.hasExpired()) {
            QThread::msleep(2);
            streaming = frames.next();
            // A walk stopped by a patch on its way is never taken for the end.
            if (limit == Limit::None && controller.renderer.missing)
                QVERIFY(streaming);
        }
        QVERIFY(!streaming);
        QVERIFY(gatesClosed(controller));
        const std::size_t drawn = frames.drawn;
        QVERIFY(drawn > 0);
        TessaryToken *missing = controller.renderer.missing;
        QCOMPARE(missing != nullptr, limit != Limit::None);
        if (broken) {
            QCOMPARE(missing->entry, brokenEntry);
            QVERIFY(missing->loadFailed);
        }
        // Within the budgets every patch the walk wants arrives, but the one
        // that cannot be read.
        if (limit == Limit::None || broken) {
            for (const TessaryToken *token : t->tokens) {
                if (!token || token == missing)
                    continue;
                const tessary::PatchPriority &wanted = token->nextPriority;
                if (wanted.frame == controller.frame && !wanted.aged)
                    QVERIFY2(token->state.loadRelaxed() >= 0, qPrintable(QString::number(token->entry)));
            }
        }
        // Over by less than one patch at most.
        QVERIFY(controller.gpu.used <= controller.gpu.capacity + largest);
        QVERIFY(controller.ram.used <= controller.ram.capacity + largest);

        // Asleep: no worker step opens a gate. Later frames of the same view
        // find the same cut, move nothing in the stages and end as soon as
        // the workers are seen idle (on a busy machine a frame later).
        QThread::msleep(50);
        QVERIFY(gatesClosed(controller));
        const quint64 gpuUsed = controller.gpu.used;
        const quint64 ramUsed = controller.ram.used;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(frames.settle());
            QCOMPARE(frames.drawn, drawn);
            QCOMPARE(controller.renderer.missing, missing);
            QCOMPARE(quint64(controller.gpu.used), gpuUsed);
            QCOMPARE(quint64(controller.ram.used), ramUsed);
        }
        controller.forget(t.get());
    }

    // The GPU stage, full of the patches of an earlier view, gives them up
    // frame by frame as their priorities fade, until it holds only patches
    // the walk still reaches.
    void earlierViewMakesRoom()
    {
        Tessary t;
        QVERIFY(t.open(m_path, true));
        Controller controller;
        controller.gpu.capacity = 20000;
        controller.start();
        Frames frames(controller, t);
        frames.look(0.3f, 0.3f, 0.2f);
        QVERIFY(frames.settle());
        QVERIFY(controller.renderer.missing);
        frames.look(-0.3f, -0.3f, 0.2f);
        QVERIFY(frames.settle());
        QVERIFY(controller.renderer.missing);
        for (const TessaryToken *token : controller.gpu.heap)
            QVERIFY(!token->priority.aged);
        controller.forget(&t);
    }

    // A patch that cannot be read is tried again once a second, not at every
    // poll of the RAM stage's worker.
    void failedPatchReadOnceASecond()
    {
        const QString path = brokenCopy(m_lastEntry);
        QVERIFY(!path.isEmpty());
        Tessary t;
        QVERIFY(t.open(path, true));
        Controller controller;
        controller.start();
        Frames frames(controller, t);
        failedLoads = 0;
        testHandler = qInstallMessageHandler(countFailedLoads);
        QElapsedTimer clock;
        clock.start();
        const bool settled = frames.settle();
        for (int i = 0; i < 20; ++i) {
            QThread::msleep(10);
            frames.next();
        }
        const int failures = failedLoads;
        const qint64 seconds = clock.elapsed() / 1000;
        QThread::msleep(tessary::RamCache::retryDelayMs + 100);
        QDeadlineTimer deadline(10000);
        while (failedLoads == failures && !deadline.hasExpired()) {
            QThread::msleep(2);
            frames.next();
        }
        qInstallMessageHandler(testHandler);
        QVERIFY(settled);
        QVERIFY(failures >= 1);
        QVERIFY(failures <= 1 + seconds);
        QVERIFY(failedLoads > failures);
        QCOMPARE(controller.renderer.missing->entry, m_lastEntry);
        controller.forget(&t);
    }

    // Only a patch the last walk reached counts as dropped when the full
    // queue made it unrequested again; one the walk missed stays dropped.
    void droppedPatchesOfLastWalk()
    {
        Tessary t;
        PatchGraph::buildChain(t, 5, {100, 50, 20, 1e-6f, 1e-6f});
        std::vector<TessaryToken *> requests;
        tessary::Prioritizer walk(requests);
        PatchGraph::lookAtOrigin(walk);
        walk.targetError = 1;
        walk.frame = 1;
        walk.prioritize(&t);
        QCOMPARE(requests.size(), std::size_t(5));
        // The next walk stops one node below the target.
        walk.extraLimit = 0;
        walk.frame = 2;
        walk.prioritize(&t);
        QVERIFY(!walk.dropped());
        // The last node was not reached this time: its patch aged.
        TessaryToken *missed = t.token(4);
        QVERIFY(missed->nextPriority.aged);
        missed->state.storeRelaxed(-3);
        QVERIFY(!walk.dropped());
        t.token(1)->state.storeRelaxed(-3);
        QVERIFY(walk.dropped());
    }

private:
    // The sample with one patch claiming more vertices than it holds.
    QString brokenCopy(quint32 entry)
    {
        quint64 offset = 0;
        {
            Tessary t;
            if (!t.open(m_path, true) || entry >= t.entries.size())
                return {};
            offset = t.entries[entry].fileOffset();
        }
        QByteArray bytes = TestFiles::fileBytes(m_path);
        if (offset + 2 > quint64(bytes.size()))
            return {};
        tessary::writeLE<quint16>(bytes.data() + offset, 0xffff);
        const QString path = m_dir.filePath(QStringLiteral("broken-%1.tessary").arg(entry));
        return TestFiles::writeFile(path, bytes) ? path : QString();
    }

    QTemporaryDir m_dir;
    QString m_path;
    quint32 m_lastEntry = 0;
    quint32 m_earlyEntry = 0;
};

TORVEX_REGISTER_TEST(TestPatchStreaming);

#include "tst_PatchStreaming.moc"
