/*
 * Unloading only queues the token under releaseMutex and reports its size.
 */
#include "GpuCache.h"

#include <QMutexLocker>

namespace tessary {

qint64 GpuCache::unload(TessaryToken *token)
{
    QMutexLocker lock(&releaseMutex);
    releaseList.push_back(token);
    return token->size;
}

}
