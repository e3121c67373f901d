#pragma once
// What the photo caches remember of a token whose last load failed (a missing
// file, a server error, a corrupt picture, one too large for the graphics
// card): it is put off for a while instead of being tried at every wake-up of
// a worker, and reported once. The workers write it; the controlling thread
// reads whether the token is put off, to rank it.
#include <QtGlobal>

#include <atomic>

class LoadFailure {
public:
    bool isSet() const { return failed.load(std::memory_order_relaxed); }
    // Failed, and not due for another try yet. Any thread.
    bool putsOff() const;
    // Records a failure; true only the first time, so that it is reported once.
    // Workers only (the chain hands a token from one to the other).
    bool set(int retryDelayMs);
    void clear() { failed.store(false, std::memory_order_relaxed); }

private:
    std::atomic<bool> failed{false};
    // On the monotonic clock, in nanoseconds.
    std::atomic<qint64> retryAt{0};
    bool reported = false;
};

// Where a token that is put off ranks: below every token that may load (their
// priorities are 0 or more), in the same order among themselves.
inline float failedPriority(float priority)
{
    return -1.0f / (1.0f + priority);
}

inline bool isFailedPriority(float priority)
{
    return priority < 0;
}
