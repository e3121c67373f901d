#include "GpuCache.h"

#include <QMutexLocker>

namespace tessary {

int GpuCache::unload(TessaryToken *token)
{
    QMutexLocker lock(&releaseMutex);
    releaseList.push_back(token);
    return token->size;
}

}
