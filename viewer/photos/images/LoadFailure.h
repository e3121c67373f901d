#pragma once
// What the photo caches remember of a token whose loads fail (a missing file,
// a server error, a corrupt picture, one the graphics card refuses): it is put
// off for a while instead of being tried at every wake-up of a worker, each
// time twice as long, and given up after a few tries: a photograph that can
// never load must not cost a whole read every few seconds for as long as the
// dataset is open. A given-up token is reported once. The workers write it;
// the controlling thread reads whether the token is put off, to rank it, and
// when the next try is due, to wake the workers then.
#include <QtGlobal>

#include <atomic>

class LoadFailure {
public:
    // Failed tries after which a token is given up.
    static constexpr int triesBeforeGivingUp = 3;

    bool isSet() const { return failed.load(std::memory_order_relaxed); }
    // Failed for good: never tried again. Any thread.
    bool hasGivenUp() const { return givenUp.load(std::memory_order_relaxed); }
    // Failed, and not due for another try yet (or given up). Any thread.
    bool putsOff() const;
    // Milliseconds until a token that is put off is due again, rounded up;
    // -1 when none is due (not failed, already due, or given up). Any thread.
    qint64 msUntilRetry() const;
    // Records a failed try: the n-th puts the token off for retryDelayMs times
    // 2^(n - 1), the last gives it up. True when it gave the token up, so that
    // this is reported once. Workers only (the chain hands a token from one to
    // the other).
    bool set(int retryDelayMs);
    // The token loaded: it starts afresh.
    void clear();

private:
    std::atomic<bool> failed{false};
    std::atomic<bool> givenUp{false};
    // On the monotonic clock, in nanoseconds.
    std::atomic<qint64> retryAt{0};
    int tries = 0;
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
