#pragma once
// Tells the worker that consumes from a queue that there may be work. Three
// states: closed (the initial one), open, and locked (held shut by a pause).
// Opening and closing never block; only wait() does, while the gate is not open.
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <atomic>

class WakeGate {
public:
    // Closed becomes open; open and locked stay as they are.
    void open()
    {
        opens.fetch_add(1, std::memory_order_relaxed);
        if (closedPermit.tryAcquire())
            openPermit.release();
    }
    // How often the gate was asked to open, whatever its state: a worker may
    // close it again before anyone looks.
    quint32 openCount() const { return opens.load(std::memory_order_relaxed); }
    bool isOpen() const { return openPermit.available() > 0; }
    // Open becomes closed; returns whether the gate was open.
    bool close()
    {
        if (!openPermit.tryAcquire())
            return false;
        closedPermit.release();
        return true;
    }
    // Blocks until the gate is open and leaves it open.
    void wait()
    {
        openPermit.acquire();
        openPermit.release();
    }
    // Any state becomes locked. Never returns on a locked gate.
    void lock()
    {
        // Both permits can be missing only for the instant another thread is
        // between the two halves of open() or wait().
        while (!openPermit.tryAcquire() && !closedPermit.tryAcquire())
            QThread::yieldCurrentThread();
    }
    // Locked becomes open.
    void unlock()
    {
        closedPermit.release();
        open();
    }

    // Held by the consuming worker for a whole step, so that a pause can wait
    // for the step in progress and keep the next one from starting.
    QMutex stepMutex;

private:
    // closed: 0/1, open: 1/0, locked: 0/0 permits.
    QSemaphore openPermit{0};
    QSemaphore closedPermit{1};
    std::atomic<quint32> opens{0};
};
