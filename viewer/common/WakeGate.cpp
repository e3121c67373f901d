#include "WakeGate.h"

#include <QThread>

void WakeGate::open()
{
    if (closedPermit.tryAcquire())
        openPermit.release();
}

bool WakeGate::close()
{
    if (!openPermit.tryAcquire())
        return false;
    closedPermit.release();
    return true;
}

void WakeGate::wait()
{
    openPermit.acquire();
    openPermit.release();
}

void WakeGate::lock()
{
    // Both permits can be missing only for the instant another thread is
    // between the two halves of open() or wait().
    while (!openPermit.tryAcquire() && !closedPermit.tryAcquire())
        QThread::yieldCurrentThread();
}

void WakeGate::unlock()
{
    closedPermit.release();
    open();
}
