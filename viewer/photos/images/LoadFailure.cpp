/*
 * Keeps one token's retry state in atomics and a try count: set() moves the due time on, the
 * queries compare it with the monotonic clock, clear() resets it.
 */
#include "LoadFailure.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace {

qint64 nowNs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

}

bool LoadFailure::putsOff() const
{
    return isSet() && (hasGivenUp() || nowNs() < retryAt.load(std::memory_order_relaxed));
}

qint64 LoadFailure::msUntilRetry() const
{
    if (!isSet() || hasGivenUp())
        return -1;
    const qint64 left = retryAt.load(std::memory_order_relaxed) - nowNs();
    // Rounds up, so 1 ns left gives 1 ms rather than 0.
    return left > 0 ? (left + 999999) / 1000000 : -1;
}

bool LoadFailure::set(int retryDelayMs)
{
    ++tries;
    const bool last = tries >= triesBeforeGivingUp;
    // A delay of 1000 gives 1 s after the first failure, 2 s after the second; the shift stops
    // growing at 16.
    const qint64 delayNs = (qint64(retryDelayMs) * 1000000) << std::min(tries - 1, 16);
    retryAt.store(nowNs() + delayNs, std::memory_order_relaxed);
    givenUp.store(last, std::memory_order_relaxed);
    failed.store(true, std::memory_order_relaxed);
    return last && tries == triesBeforeGivingUp;
}

void LoadFailure::clear()
{
    tries = 0;
    givenUp.store(false, std::memory_order_relaxed);
    failed.store(false, std::memory_order_relaxed);
}
