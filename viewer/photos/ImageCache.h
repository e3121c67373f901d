#pragma once
// What the two photo caches share. A token weighs what its image does. A photo
// that fails to load at a level is put off: it sinks below every other token
// at once and the worker goes on with the next one, without waiting for the
// controlling thread to rank it anew (PCController ranks it the same way from
// then on). It is tried again at the first wake-up after retryDelayMs: a
// failed read or upload is rarely mended within seconds, and each try costs
// a whole file. Each photo's first failure is reported on the debug stream.
#include "BaseToken.h"

#include <common/Cache.h>

class ImageCache : public Cache<BaseToken> {
public:
    using Cache<BaseToken>::Cache;

    static constexpr int retryDelayMs = 10000;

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
