/*
 * Times the next try of a failed load: set() stores a deadline in milliseconds, and putsOff()
 * holds until the clock reaches it.
 */
#include "LoadFailure.h"

#include <QDeadlineTimer>

namespace {

qint64 now()
{
    return QDeadlineTimer::current().deadline();
}

}

bool LoadFailure::putsOff() const
{
    return isSet() && now() < retryAt.load(std::memory_order_relaxed);
}

bool LoadFailure::set(int retryDelayMs)
{
    retryAt.store(now() + retryDelayMs, std::memory_order_relaxed);
    failed.store(true, std::memory_order_relaxed);
    const bool first = !reported;
    reported = true;
    return first;
}
