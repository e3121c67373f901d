#include "ReadInterrupter.h"

#include <QMutexLocker>
#include <QNetworkReply>

namespace tessary {

namespace {

thread_local ReadInterrupter *installed = nullptr;

const char *const interruptedMark = "torvexReadInterrupted";

// On the reply's own thread.
void cutShort(QNetworkReply *reply)
{
    reply->setProperty(interruptedMark, true);
    reply->abort();
}

}

ReadInterrupter *ReadInterrupter::current()
{
    return installed;
}

void ReadInterrupter::install(ReadInterrupter *interrupter)
{
    installed = interrupter;
}

bool ReadInterrupter::wasInterrupted(const QNetworkReply &reply)
{
    return reply.property(interruptedMark).isValid();
}

void ReadInterrupter::interrupt()
{
    QMutexLocker lock(&mutex);
    if (!reading) {
        refuseNext = true;
        return;
    }
    interrupted = true;
    // The reply lives on the reading thread, whose event loop runs until the
    // reply finishes; end() is called before the reply can be deleted.
    QNetworkReply *reply = reading;
    QMetaObject::invokeMethod(reply, [reply] { cutShort(reply); }, Qt::QueuedConnection);
}

bool ReadInterrupter::takeInterrupted()
{
    QMutexLocker lock(&mutex);
    const bool was = interrupted;
    interrupted = false;
    return was;
}

bool ReadInterrupter::begin(QNetworkReply *reply)
{
    QMutexLocker lock(&mutex);
    if (refuseNext) {
        refuseNext = false;
        interrupted = true;
        lock.unlock();
        cutShort(reply);
        return false;
    }
    reading = reply;
    return true;
}

void ReadInterrupter::end()
{
    QMutexLocker lock(&mutex);
    reading = nullptr;
}

}
