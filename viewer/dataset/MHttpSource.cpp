/*
 * Fetches a file either asynchronously, where the manager's finished signal leads to
 * replyReceived(), or synchronously in loadAll(), which waits on its own request. Both ways end in
 * take(), which checks the reply, copies its body into a new buffer and emits loaded().
 */
#include "MHttpSource.h"

#include <ReadInterrupter.h>
#include <SyncHttpGet.h>

#include <QDebug>
#include <QNetworkReply>

#include <cstdio>
#include <memory>

MHttpSource::MHttpSource(const QString &path) : MDataSource(path)
{
    connect(&m_manager, &QNetworkAccessManager::finished, this, &MHttpSource::replyReceived);
}

void MHttpSource::load()
{
    tessary::limitBody(m_manager.get(tessary::httpGetRequest(path, m_transferTimeout)), sizeLimit());
    qDebug().noquote() << "source_loader::load xml from network: " + path;
}

char *MHttpSource::loadAll(int &size)
{
    tessary::SyncHttpGet get(tessary::httpGetRequest(path, m_transferTimeout));
    // Set before the wait, so that the limit already holds while the body arrives.
    tessary::limitBody(get.reply(), sizeLimit());
    get.wait();
    return take(get.reply(), size);
}

void MHttpSource::replyReceived(QNetworkReply *reply)
{
    int size = 0;
    take(reply, size);
    // The reply is still emitting its signal here, so its deletion is left to the event loop.
    reply->deleteLater();
}

void MHttpSource::fail(const QString &reason)
{
    setFailure(reason);
    tessary::reportHttpFailure(path, reason);
}

char *MHttpSource::take(QNetworkReply *reply, int &size)
{
    size = 0;
    setFailure(QString());
    std::unique_ptr<char[]> mem;
    const qint64 available = reply->bytesAvailable();
    if (reply->error() != QNetworkReply::NoError) {
        // A read cut short on purpose is no failure of the server.
        if (tessary::ReadInterrupter::wasInterrupted(*reply))
            setFailure(QStringLiteral("the read was cut short"));
        else
            fail(tessary::httpErrorText(*reply));
    } else if (available > sizeLimit()) {
        fail(tooLargeText(available));
    } else {
        if (available == 0)
            std::fprintf(stderr, "Reply size 0: %s\n", path.toLocal8Bit().constData());
        // An accepted size is at most sizeLimit(), which fits an int, so the cast below loses
        // nothing.
        mem.reset(new char[available]);
        if (reply->read(mem.get(), available) == available) {
            size = int(available);
        } else {
            fail(tessary::httpErrorText(*reply));
            // A short read delivers null, not a partly filled buffer; size is still 0.
            mem.reset();
        }
    }
    char *delivered = mem.release();
    // In loadAll() the pointer emitted here is also the one returned, so only one of the two
    // receivers may delete it.
    emit loaded(delivered, size);
    return delivered;
}
