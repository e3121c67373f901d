#pragma once
// What the two photo caches share. A token weighs what its image does. A photo
// that fails to load at a level is put off: it sinks below every other token
// at once and the worker goes on with the next one, without waiting for the
// controlling thread to rank it anew (PCController ranks it the same way from
// then on, until it is due again, and wakes the workers when it is). It is
// tried again once its delay has passed, retryDelayMs after the first
// failure and twice as long after each further one: a failed read or upload
// is rarely mended within seconds, and each try costs a whole file. After
// LoadFailure::triesBeforeGivingUp failed tries it is given up, and reported
// once on the debug stream with its file and the reason; reaching the last
// level starts its count afresh.
#include <photos/images/BaseToken.h>

#include <common/Cache.h>

class ImageCache : public Cache<BaseToken> {
    Q_OBJECT
public:
    static constexpr int defaultRetryDelayMs = 5000;

    explicit ImageCache(quint64 capacity, int retryDelayMs = defaultRetryDelayMs)
        : Cache<BaseToken>(capacity), retryDelayMs(retryDelayMs)
    {
    }

    // How long a photo that failed here first is put off.
    const int retryDelayMs;

signals:
    // A photo failed here, on the worker thread: it is due for another try in
    // retryInMs milliseconds, or never (-1) once given up.
    void loadFailed(int retryInMs);

protected:
    enum class Outcome {
        Loaded,
        // The photo's fault: put off.
        Failed,
        // Cut short by a pause or a stop: tried again as soon as the chain runs.
        Interrupted,
        // The level can load nothing (it has no graphics context); nobody's fault.
        Unavailable,
    };

    qint64 tokenSize(BaseToken *token) override { return token->byteSize(); }
    qint64 load(BaseToken *token) final;
    // Loads the token into this level.
    virtual Outcome loadLevel(BaseToken *token) = 0;

private:
    qint64 putOff(BaseToken *token);
};
