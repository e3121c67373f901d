#pragma once
// The GPU stage of the patch pipeline: decides which patches may occupy GPU
// memory. Its thread never calls GL: buffers are made by the GUI thread when a
// patch is first drawn, and released ones wait in releaseList until the GUI
// thread deletes them at the next frame.
#include "TessaryToken.h"

#include <Cache.h>

#include <QMutex>

#include <vector>

namespace tessary {

class GpuCache : public Cache<TessaryToken> {
public:
    using Cache<TessaryToken>::Cache;

    // Tokens whose GL buffers must be deleted; guarded by releaseMutex.
    std::vector<TessaryToken *> releaseList;
    QMutex releaseMutex;

protected:
    qint64 tokenSize(TessaryToken *token) override { return token->size; }
    qint64 load(TessaryToken *token) override { return token->size; }
    qint64 unload(TessaryToken *token) override;
};

}
