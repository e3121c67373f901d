// The photo cache controller with tokens that need no files: the priorities it
// derives from what the bars and renderers show, its budgets, pausing, photos
// that never load, and stopping while a read hangs on a stalled server.
#include "TestRegistry.h"

#include "FakeImageToken.h"
#include "PhotoCacheTesting.h"

#include <ScriptedHttpServer.h>
#include <StderrCapture.h>

#include <photos/images/ImageToken.h>
#include <photos/cache/PCController.h>

#include <QElapsedTimer>
#include <QMap>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

namespace {

// Photos whose tokens are named "thumbnail-<i>" and "image-<i>".
struct FakePhotos {
    explicit FakePhotos(int count)
    {
        for (int i = 0; i < count; ++i) {
            thumbnails.push_back(std::make_unique<FakeImageToken>(QStringLiteral("thumbnail-%1").arg(i), 1000));
            images.push_back(std::make_unique<FakeImageToken>(QStringLiteral("image-%1").arg(i), 10000));
        }
    }
    void addTo(PCController &controller)
    {
        for (std::size_t i = 0; i < thumbnails.size(); ++i)
            controller.addPhoto(thumbnails[i].get(), images[i].get());
    }
    std::vector<FakeImageToken *> all() const
    {
        std::vector<FakeImageToken *> tokens;
        for (std::size_t i = 0; i < thumbnails.size(); ++i)
            tokens.insert(tokens.end(), {thumbnails[i].get(), images[i].get()});
        return tokens;
    }

    std::vector<std::unique_ptr<FakeImageToken>> thumbnails;
    std::vector<std::unique_ptr<FakeImageToken>> images;
};

std::vector<float> floats(const QString &list)
{
    std::vector<float> values;
    for (const QString &value : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        values.push_back(value.toFloat());
    return values;
}

// "HiRes_B 2", "Priorities_A 0.25,1" and so on: the slot without "forceVisible"
// or "setImages", and its argument.
void call(PCController &controller, const QString &text)
{
    const QString slot = text.section(QLatin1Char(' '), 0, 0);
    const QString argument = text.section(QLatin1Char(' '), 1);
    if (slot == "HiRes_A")
        controller.forceVisibleHiRes_A(argument.toInt());
    else if (slot == "HiRes_B")
        controller.forceVisibleHiRes_B(argument.toInt());
    else if (slot == "LoRes_A")
        controller.forceVisibleLoRes_A(argument.toInt());
    else if (slot == "LoRes_B")
        controller.forceVisibleLoRes_B(argument.toInt());
    else if (slot == "Priorities_A")
        controller.setImagesPriorities_A(floats(argument));
    else if (slot == "Priorities_B")
        controller.setImagesPriorities_B(floats(argument));
    else
        QFAIL(qPrintable("no such call: " + text));
}

using Priorities = QMap<int, float>;

}

class TestPCController : public QObject {
    Q_OBJECT
private slots:
    // Ten photos in collection A and five in B. Unless a row says otherwise a
    // thumbnail gets its photo's base priority 0.5 and a full image a
    // thousandth of it; the forced thumbnail gets 1000, the forced image 0.005.
    void priorities_data()
    {
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("forcedThumbnail");
        QTest::addColumn<int>("forcedImage");
        QTest::addColumn<Priorities>("thumbnails");
        QTest::addColumn<Priorities>("images");
        QTest::newRow("base priorities") << QStringList{"HiRes_A -1"} << -1 << -1 << Priorities{} << Priorities{};
        QTest::newRow("thumbnail of B") << QStringList{"LoRes_B 2"} << 12 << -1 << Priorities{{12, 1000}}
                                        << Priorities{};
        QTest::newRow("-1 keeps the thumbnail") << QStringList{"LoRes_B 2", "LoRes_A -1"} << 12 << -1
                                                << Priorities{{12, 1000}} << Priorities{};
        QTest::newRow("thumbnail of A") << QStringList{"LoRes_B 2", "LoRes_A 3"} << 3 << -1
                                        << Priorities{{3, 1000}} << Priorities{};
        QTest::newRow("image of A") << QStringList{"HiRes_A 3"} << -1 << 3 << Priorities{} << Priorities{{3, 0.005f}};
        QTest::newRow("image of B") << QStringList{"HiRes_B 1"} << -1 << 11 << Priorities{}
                                    << Priorities{{11, 0.005f}};
        QTest::newRow("-1 clears the image of A") << QStringList{"HiRes_A 3", "HiRes_A -1"} << -1 << -1
                                                  << Priorities{} << Priorities{};
        QTest::newRow("-1 clears the image of B") << QStringList{"HiRes_B 1", "HiRes_B -1"} << -1 << -1
                                                  << Priorities{} << Priorities{};
        QTest::newRow("visibility of A") << QStringList{"Priorities_A 0.25,1,0"} << -1 << -1
                                         << Priorities{{0, 0.25f}, {1, 1}, {2, 0}}
                                         << Priorities{{0, 0.00025f}, {1, 0.001f}, {2, 0}};
        QTest::newRow("visibility of B") << QStringList{"Priorities_B 0.75"} << -1 << -1 << Priorities{{10, 0.75f}}
                                         << Priorities{{10, 0.00075f}};
        QTest::newRow("more values than photos") << QStringList{"Priorities_B 1,1,1,1,1,1,1"} << -1 << -1
                                                 << Priorities{{10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}}
                                                 << Priorities{{10, 0.001f}, {11, 0.001f}, {12, 0.001f},
                                                               {13, 0.001f}, {14, 0.001f}};
        QTest::newRow("forced over visibility") << QStringList{"LoRes_A 1", "HiRes_A 1", "Priorities_A 0,0"} << 1
                                                << 1 << Priorities{{0, 0}, {1, 1000}}
                                                << Priorities{{0, 0}, {1, 0.005f}};
    }

    void priorities()
    {
        QFETCH(QStringList, calls);
        QFETCH(int, forcedThumbnail);
        QFETCH(int, forcedImage);
        QFETCH(Priorities, thumbnails);
        QFETCH(Priorities, images);
        FakePhotos photos(15);
        PCController controller;
        controller.init(64, 64, nullptr);
        photos.addTo(controller);
        controller.setCollectionBOffset(10);
        for (const QString &text : calls)
            call(controller, text);

        QCOMPARE(controller.photoCount(), 15);
        QCOMPARE(controller.forcedThumbnailId(), forcedThumbnail);
        QCOMPARE(controller.forcedImageId(), forcedImage);
        for (int i = 0; i < 15; ++i) {
            QCOMPARE(photos.thumbnails[i]->nextPriority, thumbnails.value(i, 0.5f));
            QCOMPARE(photos.images[i]->nextPriority, images.value(i, 0.0005f));
        }
    }

    // Each cache gets half of the budget it is given, counted in 64 bits.
    void budgets_data()
    {
        QTest::addColumn<qint64>("megabytes");
        QTest::addColumn<quint64>("bytes");
        QTest::newRow("256 MB") << qint64(256) << quint64(134217728);
        QTest::newRow("1024 MB") << qint64(1024) << quint64(536870912);
        QTest::newRow("4096 MB") << qint64(4096) << quint64(2147483648);
        QTest::newRow("1 MB") << qint64(1) << quint64(524288);
        QTest::newRow("nothing") << qint64(0) << quint64(0);
    }

    void budgets()
    {
        QFETCH(qint64, megabytes);
        QFETCH(quint64, bytes);
        PCController fromInit;
        fromInit.init(megabytes, megabytes, nullptr);
        QCOMPARE(fromInit.ramCapacity(), bytes);
        QCOMPARE(fromInit.gpuCapacity(), bytes);

        PCController fromOptions;
        fromOptions.init(megabytes + 1, megabytes + 2, nullptr);
        fromOptions.setRamCapacity(megabytes);
        QCOMPARE(fromOptions.ramCapacity(), bytes);
        QCOMPARE(fromOptions.gpuCapacity(), PCController::halfBudget(megabytes + 2));
        fromOptions.setGpuCapacity(megabytes);
        QCOMPARE(fromOptions.gpuCapacity(), bytes);
    }

    // P pauses the loading and P again resumes it; a paused controller stops.
    void pauseAndResume()
    {
        FakePhotos photos(4);
        PCController controller;
        controller.init(64, 64, nullptr);
        photos.addTo(controller);
        controller.setPaused(!controller.isPaused());
        QVERIFY(controller.isPaused());
        controller.forceVisibleHiRes_A(0);
        // Time for a worker that was not held to load.
        QTest::qWait(100);
        for (const FakeImageToken *token : photos.all())
            QCOMPARE(token->ramAttempts.load(), 0);

        controller.setPaused(!controller.isPaused());
        QVERIFY(!controller.isPaused());
        for (const FakeImageToken *token : photos.all())
            QTRY_VERIFY_WITH_TIMEOUT(token->inRam, deadlineMs);

        controller.setPaused(true);
        controller.stopAndFlush();
        QVERIFY(!controller.isPaused());
        for (const FakeImageToken *token : photos.all())
            QVERIFY(!token->inRam);
    }

    // A photo that never loads, even the one most wanted, holds back none of
    // the others, and they load without anyone handing over priorities again.
    // It is tried once, not at every wake-up of the workers, reported once,
    // ranked below every other photo, and the controller goes idle.
    void failingPhotos_data()
    {
        QTest::addColumn<QList<int>>("failing");
        QTest::newRow("the forced photo fails") << QList<int>{0};
        QTest::newRow("two of them fail") << QList<int>{0, 3};
        QTest::newRow("every photo fails") << QList<int>{0, 1, 2, 3};
    }

    void failingPhotos()
    {
        QFETCH(QList<int>, failing);
        FakePhotos photos(4);
        for (const int i : failing)
            photos.thumbnails[i]->failing = photos.images[i]->failing = true;
        PCController controller;
        // Not due again while the test runs.
        controller.setRetryDelay(600000);
        controller.init(64, 64, nullptr);
        photos.addTo(controller);
        controller.forceVisibleLoRes_A(0);
        controller.forceVisibleHiRes_A(0);

        for (const FakeImageToken *token : photos.all()) {
            if (token->failing)
                QTRY_COMPARE_WITH_TIMEOUT(token->ramAttempts.load(), 1, deadlineMs);
            else
                QTRY_VERIFY_WITH_TIMEOUT(token->inRam, deadlineMs);
        }
        for (int wake = 0; wake < 10; ++wake) {
            controller.setImagesPriorities_A({0.5f, 0.5f});
            QVERIFY(pollUntil([&] { return controller.isIdle(); }));
        }
        // Time for a worker that wrongly woke itself to do so.
        QTest::qWait(50);
        QVERIFY(controller.isIdle());
        QVERIFY(controller.isIdle());

        float lowestLoadable = 1e9f;
        float highestFailed = -1e9f;
        for (const FakeImageToken *token : photos.all()) {
            QCOMPARE(token->failure.isSet(), bool(token->failing));
            if (token->failing) {
                QCOMPARE(token->ramAttempts.load(), 1);
                highestFailed = std::max(highestFailed, token->nextPriority);
            } else {
                QCOMPARE(token->ramAttempts.load(), 1);
                lowestLoadable = std::min(lowestLoadable, token->nextPriority);
            }
        }
        QVERIFY(highestFailed < 0);
        QVERIFY(highestFailed < lowestLoadable);
    }

    // A photo that keeps failing is tried again when due, twice as late each
    // time, although nothing else wakes the workers, and given up after the
    // last try: one line tells the file and the reason, and the controller
    // comes to rest with no try pending.
    void givenUpAfterTheLastTry_data()
    {
        QTest::addColumn<bool>("thumbnailFails");
        QTest::addColumn<bool>("imageFails");
        QTest::newRow("thumbnail") << true << false;
        QTest::newRow("full image") << false << true;
        QTest::newRow("both") << true << true;
    }
    void givenUpAfterTheLastTry()
    {
        QFETCH(bool, thumbnailFails);
        QFETCH(bool, imageFails);
        constexpr int delayMs = 40;
        FakePhotos photos(2);
        photos.thumbnails[0]->failing = thumbnailFails;
        photos.images[0]->failing = imageFails;
        DebugLines log;
        PCController controller;
        controller.setRetryDelay(delayMs);
        controller.init(64, 64, nullptr);
        photos.addTo(controller);
        controller.forceVisibleHiRes_A(0);

        for (const FakeImageToken *token : photos.all()) {
            if (token->failing)
                QTRY_VERIFY_WITH_TIMEOUT(token->failure.hasGivenUp(), deadlineMs);
            else
                QTRY_VERIFY_WITH_TIMEOUT(token->inRam, deadlineMs);
        }
        QVERIFY(pollUntil([&] { return controller.isIdle(); }));
        for (FakeImageToken *token : photos.all()) {
            if (!token->failing) {
                QCOMPARE(token->ramAttempts.load(), 1);
                continue;
            }
            QCOMPARE(token->ramAttempts.load(), LoadFailure::triesBeforeGivingUp);
            const QString backOff = token->backOffProblem(delayMs);
            QVERIFY2(backOff.isEmpty(), qPrintable(backOff));
            QCOMPARE(log.count("cannot load image " + token->name + " (3 tries): told to fail"), 1);
        }
        // Given up for good: woken again and again, nobody tries it.
        for (int wake = 0; wake < 5; ++wake) {
            controller.setImagesPriorities_A({0.5f, 0.5f});
            QVERIFY(pollUntil([&] { return controller.isIdle(); }));
        }
        QTest::qWait(8 * delayMs);
        for (const FakeImageToken *token : photos.all())
            QCOMPARE(token->ramAttempts.load(), token->failing ? LoadFailure::triesBeforeGivingUp : 1);
    }

    // The viewer asks whether the caches are idle at every frame, as fast as it
    // draws. Asking must never shut a worker out of work it still has: once
    // the answer is yes, every photo has loaded.
    void idleQueryLeavesTheWorkersAlone()
    {
        FakePhotos photos(2000);
        PCController controller;
        controller.init(64, 64, nullptr);
        photos.addTo(controller);
        controller.forceVisibleHiRes_A(0);
        const auto settled = [&] {
            if (!controller.isIdle())
                return false;
            QThread::msleep(20);
            return controller.isIdle();
        };
        QVERIFY(pollUntil(settled));
        for (const FakeImageToken *token : photos.all())
            QVERIFY2(token->inRam, qPrintable(token->name));
    }

    // A photo that takes long to decode keeps the caches busy all the while,
    // however often they are asked.
    void longLoadIsNotIdle()
    {
        FakePhotos photos(1);
        photos.thumbnails[0]->loadMs = 300;
        PCController controller;
        controller.init(64, 64, nullptr);
        photos.addTo(controller);
        controller.forceVisibleHiRes_A(0);
        QTRY_COMPARE_WITH_TIMEOUT(photos.thumbnails[0]->ramAttempts.load(), 1, deadlineMs);
        QElapsedTimer asking;
        asking.start();
        while (!photos.thumbnails[0]->inRam && asking.elapsed() < 150) {
            QVERIFY(!controller.isIdle());
            QTest::qWait(5);
        }
        QVERIFY(!photos.thumbnails[0]->inRam);
        QVERIFY(pollUntil([&] { return controller.isIdle(); }));
        QVERIFY(photos.thumbnails[0]->inRam);
    }

    // Stopping, also after a pause, cuts short a photo read that hangs on a
    // stalled server, and the photo is not taken for a failed one.
    void stalledReadIsCutShort_data()
    {
        QTest::addColumn<bool>("pauseFirst");
        QTest::newRow("stop") << false;
        QTest::newRow("pause, then stop") << true;
    }

    void stalledReadIsCutShort()
    {
        QFETCH(bool, pauseFirst);
        ScriptedHttpServer server{QByteArray()};
        ImageToken thumbnail(server.url("stalled.jpg"), 4);
        ImageToken image(server.url("stalled.jpg"), 0);
        DebugLines log;
        StderrCapture errors;
        PCController controller;
        controller.init(64, 64, nullptr);
        controller.addPhoto(&thumbnail, &image);
        controller.forceVisibleHiRes_A(0);
        QTRY_VERIFY_WITH_TIMEOUT(!server.requests().isEmpty(), deadlineMs);

        QElapsedTimer clock;
        clock.start();
        if (pauseFirst)
            controller.setPaused(true);
        controller.stopAndFlush();
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!thumbnail.failure.isSet());
        QVERIFY(!image.failure.isSet());
        QCOMPARE(log.count("cannot load image"), 0);
        QVERIFY2(!errors.text().contains("Error while loading"), errors.text().constData());
    }
};

TORVEX_REGISTER_TEST(TestPCController);
#include "tst_PCController.moc"
