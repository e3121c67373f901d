#include "RamCache.h"

#include "Tessary.h"

namespace tessary {

int RamCache::load(TessaryToken *token)
{
    return token->tessary->loadPatch(token);
}

int RamCache::unload(TessaryToken *token)
{
    return token->tessary->unloadPatch(token);
}

}
