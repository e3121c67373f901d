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
    // once its delay has passed, and is reported once however often it fails.
    // The first success clears the failure.
    void failedPhotoIsRetriedWhenDue()
    {
        constexpr int delayMs = 300;
        DebugLines log;
        ImageRam ram(1 << 20, delayMs);
        FakeImageToken token("retried photo", 100);
        CacheChain<BaseToken> chain; // stopped and flushed before the others go
        chain.addCache(&ram);
        chain.start();
        token.failing = true;
        token.nextPriority = 1;
        chain.addToken(&token);
        QElapsedTimer clock;
        clock.start();
        chain.updatePriorities();
        QTRY_COMPARE_WITH_TIMEOUT(token.ramAttempts.load(), 1, deadlineMs);
        QVERIFY(token.failure.putsOff());

        QVERIFY(pollUntil([&] {
            chain.updatePriorities();
            return token.ramAttempts == 2;
        }));
        QVERIFY2(clock.elapsed() >= delayMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(token.failure.putsOff());

        token.failing = false;
        QVERIFY(pollUntil([&] {
            chain.updatePriorities();
            return token.inRam.load();
        }));
        QCOMPARE(token.ramAttempts.load(), 3);
        QVERIFY(!token.failure.isSet());
        QCOMPARE(log.count("retried photo"), 1);
    }
};

TORVEX_REGISTER_TEST(TestImageCache);
#include "tst_ImageCache.moc"
