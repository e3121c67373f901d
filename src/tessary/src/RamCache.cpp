#include "RamCache.h"

#include "Tessary.h"

namespace tessary {

qint64 RamCache::load(TessaryToken *token)
{
    if (token->loadFailed && !token->retry.hasExpired())
        return -1;
    loading = true;
    const int bytes = token->tessary->loadPatch(token);
    loading = false;
    // Not the patch's fault: it is neither retried late nor ranked down.
    if (reads.takeInterrupted() && bytes < 0)
        return -1;
    token->loadFailed = bytes < 0;
    if (bytes < 0)
        token->retry.setRemainingTime(retryDelayMs);
    return bytes;
}

qint64 RamCache::unload(TessaryToken *token)
{
    return token->tessary->unloadPatch(token);
}

}
