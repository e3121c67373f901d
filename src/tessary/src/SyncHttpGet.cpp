#include "SyncHttpGet.h"

#include "ReadInterrupter.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThreadStorage>

namespace tessary {

namespace {

// A manager belongs to the thread that made it; each thread gets its own and
// deletes it when it ends.
QThreadStorage<QNetworkAccessManager *> managers;

QNetworkAccessManager &threadManager()
{
    if (!managers.hasLocalData())
        managers.setLocalData(new QNetworkAccessManager);
    return *managers.localData();
}

}

SyncHttpGet::SyncHttpGet(const QNetworkRequest &request) : m_reply(threadManager().get(request)) {}

// Deleted here, after the loop, never from inside one of its own signals.
SyncHttpGet::~SyncHttpGet() = default;

void SyncHttpGet::wait()
{
    if (m_reply->isFinished())
        return;
    ReadInterrupter *interrupter = ReadInterrupter::current();
    if (interrupter && !interrupter->begin(m_reply.get()))
        return;
    QEventLoop loop;
    QObject::connect(m_reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (interrupter)
        interrupter->end();
}

}
