#include "LoadFailure.h"

bool LoadFailure::set(int retryDelayMs)
{
    failed.store(true, std::memory_order_relaxed);
    retry.setRemainingTime(retryDelayMs);
    const bool first = !reported;
    reported = true;
    return first;
}
