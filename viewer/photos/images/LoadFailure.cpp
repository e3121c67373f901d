#include "LoadFailure.h"

#include <QDeadlineTimer>

namespace {

qint64 nowNs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

}

bool LoadFailure::putsOff() const
{
    return isSet() && nowNs() < retryAt.load(std::memory_order_relaxed);
}

bool LoadFailure::set(int retryDelayMs)
{
    retryAt.store(nowNs() + qint64(retryDelayMs) * 1000000, std::memory_order_relaxed);
    failed.store(true, std::memory_order_relaxed);
    const bool first = !reported;
    reported = true;
    return first;
}
