#include "ImageCache.h"

#include <QDebug>

qint64 ImageCache::load(BaseToken *token)
{
    if (token->failure.putsOff())
        return putOff(token);
    switch (loadLevel(token)) {
    case Outcome::Loaded:
        if (isLast)
            token->failure.clear();
        return token->byteSize();
    case Outcome::Failed:
        if (token->failure.set(retryDelayMs))
            qWarning().noquote() << QStringLiteral("cannot load image %1 (%2 tries): %3")
                                        .arg(token->source())
                                        .arg(LoadFailure::triesBeforeGivingUp)
                                        .arg(token->failureReason());
        emit loadFailed(int(token->failure.msUntilRetry()));
        return putOff(token);
    case Outcome::Interrupted:
        // While paused the gate stays locked, and a stop ends the loop first.
        input->gate.open();
        return -1;
    case Outcome::Unavailable:
        break;
    }
    return -1;
}

qint64 ImageCache::putOff(BaseToken *token)
{
    // A token being loaded is in no heap, so its rank is this worker's to write;
    // it goes back to the input with it.
    Token<float> *record = cacheToken(token);
    if (!isFailedPriority(record->priority)) {
        record->priority = failedPriority(record->priority);
        // It no longer stands first: go on with the next token.
        input->gate.open();
    }
    return -1;
}
