#pragma once
// What the photo caches remember of a token whose last load failed (a missing
// file, a server error, a corrupt picture, one too large for the graphics
// card): it is put off for a while instead of being tried at every wake-up of
// a worker, and reported once. A token is in the hands of one worker at a time
// (the chain hands it over under its heap locks), so only the flag, which the
// controlling thread reads to rank the token, needs to be atomic.
#include <QDeadlineTimer>

#include <atomic>

class LoadFailure {
public:
    // Any thread.
    bool isSet() const { return failed.load(std::memory_order_relaxed); }
    // Failed, and not due for another try yet.
    bool putsOff() const { return isSet() && !retry.hasExpired(); }
    // Records a failure; true only the first time, so that it is reported once.
    bool set(int retryDelayMs);
    void clear() { failed.store(false, std::memory_order_relaxed); }

private:
    std::atomic<bool> failed{false};
    bool reported = false;
    QDeadlineTimer retry;
};

// Where a failed token ranks: below every token that may still load (their
// priorities are 0 or more), in the same order among the failed ones.
inline float failedPriority(float priority)
{
    return -1.0f / (1.0f + priority);
}

inline bool isFailedPriority(float priority)
{
    return priority < 0;
}
