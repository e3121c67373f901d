#pragma once
// The photo pipeline's RAM level: reads and decodes images on its worker
// thread. A pause or a stop cuts short the read in flight, so that a stalled
// server holds up neither; the photo is read again later, not put off.
#include "ImageCache.h"

#include <ReadInterrupter.h>

class ImageRam : public ImageCache {
public:
    using ImageCache::ImageCache;

    void interrupt() override { reads.interrupt(); }

protected:
    Outcome loadLevel(BaseToken *token) override;
    qint64 unload(BaseToken *token) override;
    void onStart() override { tessary::ReadInterrupter::install(&reads); }
    void onStop() override { tessary::ReadInterrupter::install(nullptr); }

private:
    tessary::ReadInterrupter reads;
};
