#pragma once
// The RAM stage of the patch pipeline: reads (and decodes) patches from their
// model's data source on its own thread.
#include "TessaryToken.h"

#include <Cache.h>

namespace tessary {

class RamCache : public Cache<TessaryToken> {
public:
    using Cache<TessaryToken>::Cache;

protected:
    int tokenSize(TessaryToken *token) override { return token->size; }
    int load(TessaryToken *token) override;
    int unload(TessaryToken *token) override;
};

}
