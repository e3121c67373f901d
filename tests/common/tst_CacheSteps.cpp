#include "FakeCache.h"
#include "TestRegistry.h"

#include <QTest>

namespace {

constexpr quint64 GiB = quint64(1) << 30;
constexpr qint64 oneGiB = qint64(1) << 30;
// A 30,000 x 20,000 photo at 4 bytes a pixel: one token beyond 2^31 bytes.
constexpr qint64 photoBytes = qint64(30000) * 20000 * 4;

// Queues the tokens and runs worker steps round-robin, as the two workers
// would, until neither does any work; false when that does not happen.
bool settleByHand(TwoLevels &levels, const std::vector<std::unique_ptr<FakeToken>> &tokens)
{
    levels.gpu.isLast = true;
    addAll(levels.chain, tokens);
    levels.chain.updatePriorities();
    for (int round = 0; round < 1000; ++round) {
        const bool ramWorked = levels.ram.evictOne() || levels.ram.loadOne();
        const bool gpuWorked = levels.gpu.evictOne() || levels.gpu.loadOne();
        if (!ramWorked && !gpuWorked)
            return true;
    }
    return false;
}

}

class TestCacheSteps : public QObject {
    Q_OBJECT
private slots:
    void loadOne_data()
    {
        QTest::addColumn<quint64>("capacity");
        QTest::addColumn<QList<qint64>>("heldSizes");
        QTest::addColumn<QList<float>>("heldPriorities");
        QTest::addColumn<QList<qint64>>("offeredSizes");
        QTest::addColumn<QList<float>>("offeredPriorities");
        QTest::addColumn<int>("offeredState");
        QTest::addColumn<int>("loaded"); // index into the offered tokens, -1 for none

        QTest::newRow("at budget takes a worse token")
            << quint64(100) << QList<qint64>{60, 40} << QList<float>{5, 4} << QList<qint64>{10} << QList<float>{1} << -1 << 0;
        // The held tokens are usable (state 0) and the offered ones queued (-1):
        // only their priorities are compared.
        QTest::newRow("over budget takes a better token")
            << quint64(100) << QList<qint64>{60, 50} << QList<float>{5, 4} << QList<qint64>{10, 10}
            << QList<float>{4.5f, 1} << -1 << 0;
        QTest::newRow("over budget keeps out a worse token")
            << quint64(100) << QList<qint64>{60, 50} << QList<float>{5, 4} << QList<qint64>{10} << QList<float>{3} << -1 << -1;
        QTest::newRow("equal priority is not better")
            << quint64(100) << QList<qint64>{60, 50} << QList<float>{5, 4} << QList<qint64>{10} << QList<float>{4} << -1 << -1;
        QTest::newRow("best of several")
            << quint64(100) << QList<qint64>{} << QList<float>{} << QList<qint64>{10, 20, 30}
            << QList<float>{1, 3, 2} << -1 << 1;
        QTest::newRow("state below -1 never loads")
            << quint64(100) << QList<qint64>{} << QList<float>{} << QList<qint64>{10} << QList<float>{1} << -2 << -1;
        QTest::newRow("nothing offered")
            << quint64(100) << QList<qint64>{} << QList<float>{} << QList<qint64>{} << QList<float>{} << -1 << -1;
        QTest::newRow("4 GiB budget reached exactly")
            << 4 * GiB << QList<qint64>{oneGiB, oneGiB, oneGiB, oneGiB} << QList<float>{5, 6, 7, 8}
            << QList<qint64>{oneGiB} << QList<float>{1} << -1 << 0;
        QTest::newRow("over 4 GiB keeps out a worse token")
            << 4 * GiB << QList<qint64>{oneGiB, oneGiB, oneGiB, oneGiB, oneGiB} << QList<float>{4, 5, 6, 7, 8}
            << QList<qint64>{oneGiB} << QList<float>{1} << -1 << -1;
        QTest::newRow("token beyond 2 GiB")
            << 4 * GiB << QList<qint64>{} << QList<float>{} << QList<qint64>{photoBytes} << QList<float>{1} << -1 << 0;
        QTest::newRow("token beyond 2 GiB on top of 1 GiB")
            << 4 * GiB << QList<qint64>{oneGiB} << QList<float>{5} << QList<qint64>{photoBytes} << QList<float>{1} << -1
            << 0;
    }

    void loadOne()
    {
        QFETCH(quint64, capacity);
        QFETCH(QList<qint64>, heldSizes);
        QFETCH(QList<float>, heldPriorities);
        QFETCH(QList<qint64>, offeredSizes);
        QFETCH(QList<float>, offeredPriorities);
        QFETCH(int, offeredState);
        QFETCH(int, loaded);

        SingleLevel level(capacity);
        const auto held = makeTokens(heldSizes, heldPriorities);
        for (const auto &token : held)
            level.hold(token.get());
        const auto offered = makeTokens(offeredSizes, offeredPriorities);
        level.offer(offered);
        for (const auto &token : offered)
            token->state.storeRelaxed(offeredState);
        const quint64 usedBefore = level.cache.used;

        QCOMPARE(level.cache.loadOne(), loaded >= 0);
        if (loaded < 0) {
            QCOMPARE(level.cache.used.load(), usedBefore);
            QCOMPARE(heldIds(level.chain.provider).size(), qsizetype(offered.size()));
            return;
        }
        const FakeToken &token = *offered[static_cast<std::size_t>(loaded)];
        QCOMPARE(level.cache.used.load(), usedBefore + static_cast<quint64>(token.size));
        QCOMPARE(token.state.loadRelaxed(), 0); // usable in the last cache
        QCOMPARE(heldIds(level.cache).size(), qsizetype(held.size() + 1));
        QVERIFY(!heldIds(level.chain.provider).contains(token.id));
    }

    void evictOne_data()
    {
        QTest::addColumn<quint64>("capacity");
        QTest::addColumn<QList<qint64>>("sizes"); // priorities ascend with the index
        QTest::addColumn<bool>("evicts");

        QTest::newRow("at budget") << quint64(110) << QList<qint64>{60, 50} << false;
        QTest::newRow("worst larger than the excess") << quint64(100) << QList<qint64>{60, 50} << false;
        QTest::newRow("dropping the worst reaches the budget") << quint64(50) << QList<qint64>{60, 50} << false;
        QTest::newRow("excess larger than the worst") << quint64(49) << QList<qint64>{60, 50} << true;
        QTest::newRow("4 GiB, one token over") << 4 * GiB << QList<qint64>{oneGiB, oneGiB, oneGiB, oneGiB, oneGiB} << false;
        QTest::newRow("4 GiB, two tokens over")
            << 4 * GiB << QList<qint64>{oneGiB, oneGiB, oneGiB, oneGiB, oneGiB, oneGiB} << true;
        QTest::newRow("worst beyond 2 GiB, larger than the excess")
            << 2 * GiB << QList<qint64>{photoBytes, oneGiB} << false;
        QTest::newRow("worst beyond 2 GiB, smaller than the excess")
            << GiB / 2 << QList<qint64>{photoBytes, oneGiB, oneGiB} << true;
    }

    // The worst (least) token goes back to the provider, queued but not usable.
    void evictOne()
    {
        QFETCH(quint64, capacity);
        QFETCH(QList<qint64>, sizes);
        QFETCH(bool, evicts);

        QList<float> priorities;
        for (int i = 0; i < sizes.size(); ++i)
            priorities.append(float(i));
        SingleLevel level(capacity);
        const auto held = makeTokens(sizes, priorities);
        for (const auto &token : held)
            level.hold(token.get());
        const quint64 usedBefore = level.cache.used;

        QCOMPARE(level.cache.evictOne(), evicts);
        QCOMPARE(level.cache.unloads.load(), evicts ? 1 : 0);
        QCOMPARE(level.cache.used.load(), usedBefore - (evicts ? quint64(sizes[0]) : 0));
        QCOMPARE(heldIds(level.chain.provider), evicts ? QList<int>{0} : QList<int>{});
        QCOMPARE(held[0]->state.loadRelaxed(), evicts ? -1 : 0);
    }

    // A token beyond 2 GiB fits a 4 GiB level with room left for a worse one;
    // a 2 GiB level ends over budget with it and keeps the worse one out.
    void tokenBeyond32Bits_data()
    {
        QTest::addColumn<quint64>("capacity");
        QTest::addColumn<QList<int>>("held");
        QTest::addColumn<quint64>("used");
        QTest::newRow("4 GiB") << 4 * GiB << QList<int>{0, 1} << quint64(photoBytes + oneGiB);
        QTest::newRow("2 GiB") << 2 * GiB << QList<int>{0} << quint64(photoBytes);
    }

    void tokenBeyond32Bits()
    {
        QFETCH(quint64, capacity);
        QFETCH(QList<int>, held);
        QFETCH(quint64, used);

        SingleLevel level(capacity);
        const auto tokens = makeTokens({photoBytes, oneGiB}, {2, 1});
        level.offer(tokens);
        int steps = 0;
        while (level.cache.evictOne() || level.cache.loadOne())
            QVERIFY(++steps <= 2);

        QCOMPARE(heldIds(level.cache), held);
        QCOMPARE(level.cache.used.load(), used);
        QCOMPARE(level.cache.unloads.load(), 0);
    }

    // Over budget by less than its worst token, the cache keeps that token but
    // still takes a better one, and then drops the worst once the excess is
    // larger than it.
    void worstLargerThanExcess()
    {
        SingleLevel level(100);
        const auto held = makeTokens({60, 50}, {1, 2});
        for (const auto &token : held)
            level.hold(token.get());
        const auto offered = makeTokens({80}, {5});
        level.offer(offered);

        QVERIFY(!level.cache.evictOne());
        QVERIFY(level.cache.loadOne());
        QCOMPARE(level.cache.used.load(), quint64(190));
        QVERIFY(level.cache.evictOne());
        QCOMPARE(held[0]->state.loadRelaxed(), -1);
        QCOMPARE(heldIds(level.chain.provider), QList<int>{0});
        QCOMPARE(level.cache.used.load(), quint64(130));
        QVERIFY(!level.cache.evictOne()); // 130 - 50 is within the budget
        QVERIFY(!level.cache.loadOne());  // the dropped token is worse than any held
    }

    // A token a consumer holds is never evicted: it is put back in its place and
    // the step counts as work; the next idle token goes instead.
    void lockedTokensStay()
    {
        SingleLevel level(30);
        const auto held = makeTokens({20, 20, 20}, {1, 2, 3});
        for (const auto &token : held)
            level.hold(token.get());
        QVERIFY(held[0]->acquire());
        QCOMPARE(held[0]->state.loadRelaxed(), 1);

        QVERIFY(level.cache.evictOne());
        QCOMPARE(level.cache.unloads.load(), 0);
        QCOMPARE(heldIds(level.cache), (QList<int>{0, 1, 2}));
        QVERIFY(level.cache.evictOne());
        QCOMPARE(heldIds(level.chain.provider), QList<int>{1});
        QCOMPARE(held[1]->state.loadRelaxed(), -1);
        QVERIFY(!held[1]->acquire()); // no longer usable, and left as it was
        QCOMPARE(held[1]->state.loadRelaxed(), -1);
        QVERIFY(!level.cache.evictOne()); // 40 - 20 is within the budget

        // Every held token in use: nothing is ever unloaded.
        QVERIFY(held[2]->acquire());
        level.cache.capacity = 0;
        for (int i = 0; i < 4; ++i)
            QVERIFY(level.cache.evictOne());
        QCOMPARE(level.cache.unloads.load(), 1);
        QCOMPARE(level.cache.used.load(), quint64(40));

        // Released, it goes; the stale heap may first put the other one back in place.
        held[2]->release();
        QVERIFY(level.cache.evictOne());
        if (!heldIds(level.chain.provider).contains(2))
            QVERIFY(level.cache.evictOne());
        QCOMPARE(heldIds(level.chain.provider), (QList<int>{1, 2}));
        held[0]->release();
        QCOMPARE(held[0]->state.loadRelaxed(), 0);
    }

    // A failed load returns the token to the provider and is no work: the cache
    // does not open its own gate, which would wake the next level.
    void failedLoad_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("fails") << true;
        QTest::newRow("succeeds") << false;
    }

    void failedLoad()
    {
        QFETCH(bool, fails);
        SingleLevel level(100);
        const auto offered = makeTokens({10}, {1});
        offered[0]->failing = fails;
        level.offer(offered);
        level.cache.gate.close();

        QCOMPARE(level.cache.loadOne(), !fails);
        QCOMPARE(level.cache.used.load(), quint64(fails ? 0 : 10));
        QCOMPARE(heldIds(level.chain.provider), fails ? QList<int>{0} : QList<int>{});
        QCOMPARE(offered[0]->state.loadRelaxed(), fails ? -1 : 0);
        QCOMPARE(level.cache.gate.close(), !fails);
    }

    // At most maxTokens stay queued after a rebuild; the least are dropped and
    // unqueued, and an unqueued token can be added again.
    void maxTokensPrunes()
    {
        FakeChain chain;
        chain.provider.maxTokens = 300;
        std::vector<std::unique_ptr<FakeToken>> tokens;
        for (int i = 0; i < 400; ++i) {
            tokens.push_back(std::make_unique<FakeToken>(i, 1, float(i)));
            chain.addToken(tokens.back().get());
        }
        chain.updatePriorities();
        {
            QMutexLocker lock(&chain.provider.mutex);
            QCOMPARE(chain.provider.heap.size(), std::size_t(400));
            chain.provider.rebuild();
        }
        const QList<int> queued = heldIds(chain.provider);
        QCOMPARE(queued.size(), 300);
        QCOMPARE(queued.first(), 100);
        for (int i = 0; i < 400; ++i)
            QCOMPARE(tokens[std::size_t(i)]->state.loadRelaxed(), i < 100 ? -3 : -1);

        tokens[5]->nextPriority = 1000;
        chain.addToken(tokens[5].get());
        chain.updatePriorities();
        QMutexLocker lock(&chain.provider.mutex);
        chain.provider.rebuild();
        QCOMPARE(chain.provider.heap.size(), std::size_t(300));
        QCOMPARE(chain.provider.greatest(), tokens[5].get());
        QCOMPARE(tokens[100]->state.loadRelaxed(), -3);
    }

    // A token that is already queued is not queued again.
    void addTokenTwice()
    {
        FakeChain chain;
        FakeToken token(0, 1, 1);
        chain.addToken(&token);
        chain.addToken(&token);
        chain.updatePriorities();
        chain.addToken(&token);
        chain.updatePriorities();
        QCOMPARE(heldIds(chain.provider), QList<int>{0});
        QCOMPARE(token.state.loadRelaxed(), -1);
    }

    // When the next level holds more than this level's budget, this level has
    // nothing left to evict and must not load: whatever it loaded would be
    // evicted at once, and loaded again, for ever.
    void noChurnWhileTheNextLevelHoldsTheBudget()
    {
        const auto tokens = makeTokens({10, 10, 10, 10, 10}, {5, 4, 3, 2, 1});
        TwoLevels levels(10, 15);
        QVERIFY(settleByHand(levels, tokens));

        QCOMPARE(heldIds(levels.gpu), (QList<int>{0, 1}));
        QCOMPARE(heldIds(levels.ram), QList<int>{});
        QCOMPARE(heldIds(levels.chain.provider), (QList<int>{2, 3, 4}));
        QCOMPARE(levels.ram.loads.load(), 2);
        QCOMPARE(levels.ram.unloads.load(), 0);
    }

    // Flushing unloads every level into the one below and reports nothing when
    // the books balance; the provider then forgets its tokens.
    void flushEmptiesEveryLevel()
    {
        const auto tokens = makeTokens({30, 30, 30, 30}, {1, 2, 3, 4});
        TwoLevels levels(100, 100);
        QVERIFY(settleByHand(levels, tokens));
        QVERIFY(!heldIds(levels.gpu).isEmpty());

        levels.chain.flush();
        QCOMPARE(levels.ram.used.load(), quint64(0));
        QCOMPARE(levels.gpu.used.load(), quint64(0));
        QCOMPARE(levels.ram.loads.load(), levels.ram.unloads.load());
        QCOMPARE(levels.gpu.loads.load(), levels.gpu.unloads.load());
        QCOMPARE(heldIds(levels.ram) + heldIds(levels.gpu) + heldIds(levels.chain.provider), QList<int>{});
        for (const auto &token : tokens)
            QCOMPARE(token->state.loadRelaxed(), -1); // flushed tokens keep their queued state
    }
};

TORVEX_REGISTER_TEST(TestCacheSteps);
#include "tst_CacheSteps.moc"
