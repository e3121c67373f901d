#include "HttpSource.h"

#include "RangeBody.h"
#include "ReadInterrupter.h"
#include "SyncHttpGet.h"

#include <QNetworkReply>

namespace tessary {

namespace {

int status(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

RangeBody::Progress drain(QNetworkReply *reply, RangeBody &body)
{
    if (!body.begun())
        body.begin(status(reply), reply->rawHeader("Content-Range"));
    return body.receive(*reply);
}

// Hands body what has arrived while the answer comes in, and drops the
// connection as soon as the rest of it is of no use. Error answers (404 and
// the like) are left to end by themselves with their own error.
void follow(QNetworkReply *reply, const std::shared_ptr<RangeBody> &body)
{
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body] {
        if (status(reply) < 400 && drain(reply, *body) != RangeBody::More)
            reply->abort();
    });
}

}

HttpSource::HttpSource(const QString &path) : DataSource(path)
{
    connect(&m_manager, &QNetworkAccessManager::finished, this, &HttpSource::replyReceived);
}

// The manager takes unfinished replies with it.
HttpSource::~HttpSource() = default;

char *HttpSource::load(quint64 offset, int size, bool async)
{
    if (!isValidRange(offset, size)) {
        reportHttpFailure(path, QStringLiteral("there is no range of %1 bytes at %2").arg(size).arg(offset));
        return nullptr;
    }
    auto body = std::make_shared<RangeBody>(offset, size);
    if (async) {
        QNetworkReply *reply = m_manager.get(request(*body));
        follow(reply, body);
        m_pending.insert(reply, body);
        return nullptr;
    }
    SyncHttpGet get(request(*body));
    follow(get.reply(), body);
    get.wait();
    return take(get.reply(), *body);
}

void HttpSource::drop(char *data, quint64, int, bool)
{
    delete[] data;
}

void HttpSource::replyReceived(QNetworkReply *reply)
{
    if (const std::shared_ptr<RangeBody> body = m_pending.take(reply))
        take(reply, *body);
    reply->deleteLater();
}

QNetworkRequest HttpSource::request(const RangeBody &body) const
{
    QNetworkRequest request = httpGetRequest(path, m_transferTimeout);
    request.setRawHeader("Range", body.rangeHeader());
    return request;
}

char *HttpSource::take(QNetworkReply *reply, RangeBody &body)
{
    if (reply->error() == QNetworkReply::NoError) {
        drain(reply, body);
        body.end();
    }
    char *data = body.take();
    if (!data) {
        // A read cut short on purpose is no failure of the server.
        if (!ReadInterrupter::wasInterrupted(*reply))
            reportHttpFailure(path, body.failed() ? body.failure() : httpErrorText(*reply));
        return nullptr;
    }
    emit loaded(data, body.size());
    return data;
}

}
