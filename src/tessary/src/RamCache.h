#pragma once
// The RAM stage of the patch pipeline: reads (and decodes) patches from their
// model's data source on its own thread. A patch that failed is read again
// at most once a second: its worker would otherwise retry it at every poll,
// reading and reporting it anew each time. The prioritizer meanwhile ranks it
// below the patches that can still load, so it holds none of them back.
// A pause or a stop cuts short the read in flight (a stalled server would
// hold them up to the transfer time-out); the patch is read again later.
#include "ReadInterrupter.h"
#include "TessaryToken.h"

#include <Cache.h>

#include <atomic>

namespace tessary {

class RamCache : public Cache<TessaryToken> {
public:
    using Cache<TessaryToken>::Cache;

    static constexpr int retryDelayMs = 1000;

    // A patch is being read.
    std::atomic<bool> loading{false};

    void interrupt() override { reads.interrupt(); }

protected:
    qint64 tokenSize(TessaryToken *token) override { return token->size; }
    qint64 load(TessaryToken *token) override;
    qint64 unload(TessaryToken *token) override;
    void onStart() override { ReadInterrupter::install(&reads); }
    void onStop() override { ReadInterrupter::install(nullptr); }

private:
    ReadInterrupter reads;
};

}
