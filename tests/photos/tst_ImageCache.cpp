// One photo cache on its own: how it puts off a photo that failed to load.
#include "TestRegistry.h"

#include "FakeImageToken.h"
#include "PhotoCacheTesting.h"

#include <photos/cache/ImageRam.h>

#include <common/CacheChain.h>

#include <QElapsedTimer>
#include <QTest>

class TestImageCache : public QObject {
    Q_OBJECT
private slots:
    // However often its worker wakes, a photo that failed is tried again only
    // once its delay has passed, twice as long after each failure. A success
    // clears the failure; the last failed try gives the photo up for good,
    // with one line naming it and the reason.
    void failedPhotoIsRetriedWhenDue_data()
    {
        QTest::addColumn<bool>("loadsAtLastTry");
        QTest::newRow("loads at the last try") << true;
        QTest::newRow("never loads") << false;
    }
    void failedPhotoIsRetriedWhenDue()
    {
        QFETCH(bool, loadsAtLastTry);
        constexpr int delayMs = 50;
        static_assert(LoadFailure::triesBeforeGivingUp == 3, "the tries below");
        DebugLines log;
        ImageRam ram(1 << 20, delayMs);
        FakeImageToken token("retried photo", 100);
        CacheChain<BaseToken> chain; // stopped and flushed before the others go
        chain.addCache(&ram);
        chain.start();
        token.failing = !loadsAtLastTry;
        token.failuresLeft = 2;
        token.nextPriority = 1;
        chain.addToken(&token);
        // With the workers woken all the while.
        const auto waitForTry = [&](int tries) {
            return pollUntil([&] {
                chain.updatePriorities();
                return token.ramAttempts >= tries;
            }) && token.ramAttempts == tries;
        };
        QVERIFY(waitForTry(1));
        QVERIFY(waitForTry(2));
        QVERIFY(!token.failure.hasGivenUp());
        QVERIFY(waitForTry(3));
        const QString backOff = token.backOffProblem(delayMs);
        QVERIFY2(backOff.isEmpty(), qPrintable(backOff));
        if (loadsAtLastTry) {
            QTRY_VERIFY(token.inRam.load());
            QVERIFY(!token.failure.isSet());
            QCOMPARE(log.count("retried photo"), 0);
            return;
        }
        QTRY_VERIFY(token.failure.hasGivenUp());
        // A fourth try would come 4 x delayMs after the third.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 8 * delayMs) {
            chain.updatePriorities();
            QTest::qWait(5);
        }
        QCOMPARE(token.ramAttempts.load(), 3);
        QVERIFY(token.failure.putsOff());
        QCOMPARE(log.count("cannot load image retried photo (3 tries): told to fail"), 1);
    }
};

TORVEX_REGISTER_TEST(TestImageCache);
#include "tst_ImageCache.moc"
