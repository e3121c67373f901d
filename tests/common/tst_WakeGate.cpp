#include "TestRegistry.h"

#include <common/WakeGate.h>

#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

class TestWakeGate : public QObject {
    Q_OBJECT
private slots:
    // close() reports whether the gate was open and always leaves it closed.
    void transitions()
    {
        WakeGate gate;
        QVERIFY(!gate.close()); // starts closed

        gate.open();
        gate.open(); // opening an open gate keeps one opening
        QVERIFY(gate.close());
        QVERIFY(!gate.close());

        gate.open();
        gate.lock();
        gate.open(); // a locked gate ignores opening
        QVERIFY(!gate.close());
        gate.unlock(); // locked becomes open
        QVERIFY(gate.close());

        gate.lock(); // from closed too
        QVERIFY(!gate.close());
        gate.unlock();
        QVERIFY(gate.close());
        QVERIFY(!gate.close());
    }

    // A waiter passes only once the gate opens, and leaves it open.
    void waitPassesOpenGate()
    {
        WakeGate gate;
        std::atomic<bool> passed{false};
        std::unique_ptr<QThread> waiter(QThread::create([&] {
            gate.wait();
            passed = true;
        }));
        waiter->start();
        QTest::qWait(50);
        QVERIFY(!passed);
        gate.open();
        QVERIFY(waiter->wait(20000));
        QVERIFY(passed);
        QVERIFY(gate.close());
    }
};

TORVEX_REGISTER_TEST(TestWakeGate);
#include "tst_WakeGate.moc"
