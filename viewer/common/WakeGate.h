#pragma once
// Tells the worker that consumes from a queue that there may be work. Three
// states: closed (the initial one), open, and locked (held shut by a pause).
// Opening and closing never block; only wait() does, while the gate is not open.
#include <QMutex>
#include <QSemaphore>
#include <QThread>

class WakeGate {
public:
    // Closed becomes open; open and locked stay as they are.
    void open()
    {
        if (closedPermit.tryAcquire())
            openPermit.release();
    }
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
};
