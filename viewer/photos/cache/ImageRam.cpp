#include "ImageRam.h"

ImageCache::Outcome ImageRam::loadLevel(BaseToken *token)
{
    const bool loaded = token->loadRam();
    // Taken in any case: a mark left over would excuse the next real failure.
    if (reads.takeInterrupted() && !loaded)
        return Outcome::Interrupted;
    return loaded ? Outcome::Loaded : Outcome::Failed;
}

qint64 ImageRam::unload(BaseToken *token)
{
    token->dropRam();
    return token->byteSize();
}
