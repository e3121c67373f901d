#include "FakeCache.h"
#include "TestRegistry.h"

#include <QTest>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

constexpr int deadlineMs = 20000;

struct Placement {
    QList<int> gpu, ram, provider;
    bool operator==(const Placement &other) const
    {
        return gpu == other.gpu && ram == other.ram && provider == other.provider;
    }
};

Placement placementOf(TwoLevels &levels)
{
    return {heldIds(levels.gpu), heldIds(levels.ram), heldIds(levels.chain.provider)};
}

// Where the tokens settle. Each level fills in priority order while it is not
// over budget, so it ends over by less than its worst token; the RAM level also
// pays for what the GPU level holds, which was loaded through it.
Placement expectedPlacement(const std::vector<std::unique_ptr<FakeToken>> &tokens, quint64 ramCapacity,
                            quint64 gpuCapacity)
{
    std::vector<const FakeToken *> order;
    for (const auto &token : tokens)
        order.push_back(token.get());
    std::sort(order.begin(), order.end(),
              [](const FakeToken *a, const FakeToken *b) { return a->nextPriority > b->nextPriority; });
    Placement placement;
    quint64 bytes = 0;
    auto it = order.begin();
    for (; it != order.end() && bytes <= gpuCapacity; ++it) {
        placement.gpu.append((*it)->id);
        bytes += quint64((*it)->size);
    }
    for (; it != order.end() && bytes <= ramCapacity; ++it) {
        placement.ram.append((*it)->id);
        bytes += quint64((*it)->size);
    }
    for (; it != order.end(); ++it)
        placement.provider.append((*it)->id);
    std::sort(placement.gpu.begin(), placement.gpu.end());
    std::sort(placement.ram.begin(), placement.ram.end());
    std::sort(placement.provider.begin(), placement.provider.end());
    return placement;
}

quint64 bytesOf(const std::vector<std::unique_ptr<FakeToken>> &tokens, const QList<int> &ids)
{
    quint64 bytes = 0;
    for (int id : ids)
        bytes += quint64(tokens[std::size_t(id)]->size);
    return bytes;
}

// Slow loads of trivially sized tokens that all fit in both levels. The tests
// step in after a few loads and need work left then: at a millisecond a load the
// rest takes a good part of a second, longer than a busy machine keeps the
// test's own thread waiting.
struct BusyChain : TwoLevels {
    explicit BusyChain(int count) : TwoLevels(quint64(count), quint64(count))
    {
        for (int i = 0; i < count; ++i)
            tokens.push_back(std::make_unique<FakeToken>(i, 1, float(i)));
        ram.loadMicroseconds = 1000;
        gpu.loadMicroseconds = 1000;
        chain.start();
        addAll(chain, tokens);
        chain.updatePriorities();
    }
    // The tokens go before the chain would flush them.
    ~BusyChain()
    {
        chain.stop();
        chain.flush();
    }
    bool allUsable() const
    {
        return std::all_of(tokens.begin(), tokens.end(), [](const auto &t) { return t->state.loadRelaxed() == 0; });
    }
    std::vector<std::unique_ptr<FakeToken>> tokens;
};

}

class TestCacheChain : public QObject {
    Q_OBJECT
private slots:
    // The chain converges to the best tokens that fit, level by level, and
    // again after the priorities turn around; over budget only as far as the
    // rules allow; and everything is given back on stop and flush.
    void steadyState_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("maxSize");
        QTest::addColumn<quint64>("ramCapacity");
        QTest::addColumn<quint64>("gpuCapacity");
        QTest::newRow("equal sizes") << 1u << 200 << qint64(10) << quint64(600) << quint64(250);
        QTest::newRow("mixed sizes") << 2u << 300 << qint64(100) << quint64(6000) << quint64(2500);
        QTest::newRow("budgets beyond 32 bits")
            << 3u << 60 << (qint64(1) << 30) << (quint64(12) << 30) << (quint64(5) << 30);
        QTest::newRow("tokens beyond 32 bits")
            << 4u << 30 << (qint64(3) << 30) << (quint64(40) << 30) << (quint64(16) << 30);
    }

    void steadyState()
    {
        QFETCH(unsigned, seed);
        QFETCH(int, count);
        QFETCH(qint64, maxSize);
        QFETCH(quint64, ramCapacity);
        QFETCH(quint64, gpuCapacity);

        std::mt19937 random(seed);
        std::vector<int> ranks(static_cast<std::size_t>(count));
        std::iota(ranks.begin(), ranks.end(), 0);
        std::shuffle(ranks.begin(), ranks.end(), random);
        std::vector<std::unique_ptr<FakeToken>> tokens;
        for (int i = 0; i < count; ++i) {
            const qint64 size = maxSize - qint64(random() % quint64(maxSize / 2 + 1));
            tokens.push_back(std::make_unique<FakeToken>(i, size, float(ranks[std::size_t(i)])));
        }

        TwoLevels levels(ramCapacity, gpuCapacity);
        levels.chain.start();
        addAll(levels.chain, tokens);
        quint64 ramPeak = 0, gpuPeak = 0;
        auto converge = [&](const Placement &expected) {
            return pollUntil([&] {
                // Tokens in flight during an update take their priority at the next one.
                levels.chain.updatePriorities();
                ramPeak = std::max(ramPeak, levels.ram.used.load());
                gpuPeak = std::max(gpuPeak, levels.gpu.used.load());
                return placementOf(levels) == expected;
            });
        };

        const Placement first = expectedPlacement(tokens, ramCapacity, gpuCapacity);
        QVERIFY(!first.gpu.isEmpty() && !first.ram.isEmpty() && !first.provider.isEmpty());
        QVERIFY(converge(first));
        for (auto &token : tokens)
            token->nextPriority = float(count) - token->nextPriority;
        const Placement second = expectedPlacement(tokens, ramCapacity, gpuCapacity);
        QVERIFY(second.gpu != first.gpu);
        QVERIFY(converge(second));

        // Settled: nothing wakes any more.
        levels.chain.checkIdle();
        QVERIFY(pollUntil([&] { return levels.chain.checkIdle(); }));

        // A level loads only at or under budget, or after evicting down to less
        // than one token over; so between steps it is at most two tokens over.
        const quint64 slack = 2 * quint64(maxSize);
        QVERIFY2(ramPeak <= ramCapacity + slack, qPrintable(QString::number(ramPeak)));
        QVERIFY2(gpuPeak <= gpuCapacity + slack, qPrintable(QString::number(gpuPeak)));

        levels.chain.stop();
        QCOMPARE(placementOf(levels), second);
        QCOMPARE(levels.gpu.used.load(), bytesOf(tokens, second.gpu));
        QCOMPARE(levels.ram.used.load(), bytesOf(tokens, second.gpu) + bytesOf(tokens, second.ram));
        for (const auto &token : tokens)
            QCOMPARE(token->state.loadRelaxed(), second.gpu.contains(token->id) ? 0 : -1);

        levels.chain.flush();
        QCOMPARE(levels.ram.used.load(), quint64(0));
        QCOMPARE(levels.gpu.used.load(), quint64(0));
        QCOMPARE(levels.ram.loads.load(), levels.ram.unloads.load());
        QCOMPARE(levels.gpu.loads.load(), levels.gpu.unloads.load());
        QCOMPARE(placementOf(levels), Placement());
    }

    // checkIdle reports whether any worker was woken since the previous call. A
    // failed load is no work: the worker does not wake itself again, and tries
    // the token once per wake-up.
    void checkIdleTwice_data()
    {
        QTest::addColumn<bool>("withFailingToken");
        QTest::newRow("nothing queued") << false;
        QTest::newRow("a token that fails to load") << true;
    }

    void checkIdleTwice()
    {
        QFETCH(bool, withFailingToken);
        SingleLevel level(100);
        QVERIFY(level.chain.checkIdle()); // gates start closed
        FakeToken token(0, 10, 1);
        token.failing = true;
        level.chain.start();
        if (withFailingToken)
            level.chain.addToken(&token);
        level.chain.updatePriorities();
        if (withFailingToken)
            QTRY_COMPARE_WITH_TIMEOUT(level.cache.attempts.load(), 1, deadlineMs);

        // A worker passing its open gate holds the opening for an instant, and
        // a check then does not see it open; the next one does.
        QVERIFY(pollUntil([&] { return !level.chain.checkIdle(); }));
        // Time for a worker that wrongly woke itself to do so.
        QTest::qWait(50);
        QVERIFY(level.chain.checkIdle());
        QCOMPARE(level.cache.attempts.load(), withFailingToken ? 1 : 0);
        QCOMPARE(level.cache.loads.load(), 0);
        QCOMPARE(level.cache.used.load(), quint64(0));
        QCOMPARE(heldIds(level.chain.provider), withFailingToken ? QList<int>{0} : QList<int>{});
    }

    // A worker whose step finds no work sleeps until it is woken again, though
    // nobody closes its gate: a token that cannot load is not tried in a loop.
    void workerWithoutWorkSleeps()
    {
        SingleLevel level(100);
        FakeToken token(0, 10, 1);
        token.failing = true;
        level.chain.start();
        level.chain.addToken(&token);
        for (int wakes = 1; wakes <= 2; ++wakes) {
            level.chain.updatePriorities();
            QTRY_COMPARE_WITH_TIMEOUT(level.cache.attempts.load(), wakes, deadlineMs);
            // Time for a polling worker to try again.
            QTest::qWait(100);
            QCOMPARE(level.cache.attempts.load(), wakes);
        }
    }

    // A wake-up that comes while a worker is in a step is kept: tokens handed
    // over one at a time as the workers go to sleep all arrive, with no one
    // polling the chain.
    void wakeDuringStepIsKept()
    {
        constexpr int count = 300;
        std::vector<std::unique_ptr<FakeToken>> tokens;
        for (int i = 0; i < count; ++i)
            tokens.push_back(std::make_unique<FakeToken>(i, 10, float(i)));
        TwoLevels levels(100000, 100000); // destroyed first: its workers end before the tokens go
        levels.ram.loadMicroseconds = 100;
        levels.chain.start();
        for (int i = 0; i < count; ++i) {
            levels.chain.addToken(tokens[std::size_t(i)].get());
            levels.chain.updatePriorities();
            QThread::usleep(unsigned(i % 7) * 30);
        }
        QTRY_COMPARE_WITH_TIMEOUT(levels.gpu.loads.load(), count, deadlineMs);
    }

    // Stopping a stopped chain, pausing it and starting a running one do
    // nothing; the chain can still be started and works.
    void repeatedStartAndStop()
    {
        SingleLevel level(100);
        level.chain.stop();
        QVERIFY(!level.cache.isRunning());

        level.chain.start();
        level.chain.start();
        FakeToken token(0, 10, 1);
        level.chain.addToken(&token);
        level.chain.updatePriorities();
        QTRY_COMPARE_WITH_TIMEOUT(token.state.loadRelaxed(), 0, deadlineMs);
        QCOMPARE(level.cache.loads.load(), 1);

        level.chain.stop();
        QVERIFY(level.cache.isFinished());
        level.chain.stop();
        // A stopped chain has nothing to pause: no gate stays locked behind it.
        level.chain.pause();
        QVERIFY(!level.chain.isPaused());
        level.chain.flush();
        QCOMPARE(level.cache.used.load(), quint64(0));
        QCOMPARE(token.state.loadRelaxed(), -1);
    }

    // Paused, the workers make no progress whatever the priority updates; only
    // the last one may finish the step it was in. Pausing twice is harmless.
    void pauseAndResumeUnderLoad()
    {
        BusyChain busy(400);
        QVERIFY(pollUntil([&] { return busy.ram.loads >= 20; }));
        busy.chain.pause();
        busy.chain.pause();
        QVERIFY(busy.chain.isPaused());
        const int ramLoads = busy.ram.loads;
        const int gpuLoads = busy.gpu.loads;
        for (int i = 0; i < 5; ++i) {
            busy.chain.updatePriorities();
            QTest::qWait(20);
        }
        QCOMPARE(busy.ram.loads.load(), ramLoads);
        QVERIFY(busy.gpu.loads <= gpuLoads + 1);
        QVERIFY(!busy.allUsable());

        busy.chain.resume();
        QVERIFY(!busy.chain.isPaused());
        QTRY_VERIFY_WITH_TIMEOUT(busy.allUsable(), deadlineMs);
        QCOMPARE(busy.gpu.used.load(), quint64(400));
    }

    // Stopping in the middle of the work, paused or not, ends both workers; a
    // flush then gives back every byte that was loaded.
    void stopUnderLoad_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("running") << false;
        QTest::newRow("paused") << true;
    }

    void stopUnderLoad()
    {
        QFETCH(bool, paused);
        BusyChain busy(400);
        QVERIFY(pollUntil([&] { return busy.gpu.loads >= 10; }));
        if (paused)
            busy.chain.pause();
        busy.chain.stop();
        QVERIFY(busy.ram.isFinished() && busy.gpu.isFinished());
        QVERIFY(!busy.chain.isPaused());
        QVERIFY(!busy.allUsable());

        busy.chain.flush();
        QCOMPARE(busy.ram.used.load(), quint64(0));
        QCOMPARE(busy.gpu.used.load(), quint64(0));
        QCOMPARE(busy.ram.loads.load(), busy.ram.unloads.load());
        QCOMPARE(busy.gpu.loads.load(), busy.gpu.unloads.load());
        QVERIFY(heldIds(busy.chain.provider).isEmpty());
    }

    // Destroying a running chain stops and flushes it.
    void destroyRunning()
    {
        FakeCache ram(1000), gpu(1000);
        const auto tokens = makeTokens({10, 20, 30}, {1, 2, 3});
        {
            FakeChain chain;
            chain.addCache(&ram);
            chain.addCache(&gpu);
            chain.start();
            for (const auto &token : tokens)
                chain.addToken(token.get());
            chain.updatePriorities();
            QTRY_COMPARE_WITH_TIMEOUT(gpu.used.load(), quint64(60), deadlineMs);
        }
        QVERIFY(ram.isFinished() && gpu.isFinished());
        QCOMPARE(ram.used.load(), quint64(0));
        QCOMPARE(gpu.used.load(), quint64(0));
        QCOMPARE(gpu.unloads.load(), 3);
    }
};

TORVEX_REGISTER_TEST(TestCacheChain);
#include "tst_CacheChain.moc"
