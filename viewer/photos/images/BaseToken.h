#pragma once
// What the photo caches need of an image: load it into memory and onto the
// graphics card, drop it from either, and its size in bytes. The changes are
// announced as signals, emitted on the caches' worker threads.
#include "LoadFailure.h"

#include <common/Token.h>

#include <QObject>
#include <QString>
#include <QtGlobal>

class BaseToken : public QObject {
    Q_OBJECT
public:
    virtual bool loadRam() = 0;
    virtual bool loadGpu() = 0;
    virtual int dropRam() = 0;
    virtual int dropGpu() = 0;
    virtual uchar *ramData() = 0;
    // The texture name, 0 when there is none.
    virtual uint texture() = 0;
    // Bytes the image occupies, -1 while its dimensions are unknown. 64 bits:
    // one large photograph alone may pass 2 GiB.
    virtual qint64 byteSize() = 0;
    // The record the caches order and queue the token by.
    virtual Token<float> *cacheRecord() = 0;
    // The image's file or URL, for messages.
    virtual QString source() const = 0;
    // Why the last load failed, for messages.
    virtual QString failureReason() const = 0;
    // Width over height once the image was read, else 0. Any thread.
    virtual float aspect() const { return 0; }

    // Written by the caches' workers when a load fails or succeeds.
    LoadFailure failure;

signals:
    void RAMchanged(uchar *data);
    void GPUchanged(uint tex);
};

// How the cache framework reaches a token's record (found by argument lookup).
inline Token<float> *cacheToken(BaseToken *token)
{
    return token->cacheRecord();
}
