/*
 * Helpers for HTTP reads: recognising URLs, building requests, limiting bodies and wording
 * failures. limitBody() and httpErrorText() work together through a property on the reply: the
 * first stores there why it aborted, and the second looks there before it asks the reply itself.
 */
#include "HttpRequest.h"

#include <QNetworkReply>
#include <QUrl>

#include <cstdio>

namespace tessary {

bool isHttpUrl(const QString &path, Qt::CaseSensitivity sensitivity)
{
    return path.startsWith(QLatin1String("http://"), sensitivity)
           || path.startsWith(QLatin1String("https://"), sensitivity);
}

QNetworkRequest httpGetRequest(const QString &url, int transferTimeout)
{
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(transferTimeout);
    return request;
}

namespace {

// Set on a reply that limitBody() cut off; it holds why.
const char *const bodyLimitExceeded = "torvexBodyLimitExceeded";

void cutOff(QNetworkReply *reply, const QString &why)
{
    // The first reason stands, and a reply is not aborted twice.
    if (reply->property(bodyLimitExceeded).isValid())
        return;
    // Set before abort(), which emits finished() while it runs: a handler that asks for the error
    // text must already find the reason.
    reply->setProperty(bodyLimitExceeded, why);
    reply->abort();
}

}

void limitBody(QNetworkReply *reply, qint64 limit)
{
    // The announced length is judged as soon as the head is in, before any
    // of the body is read; a body without one, or longer than announced, as
    // it grows.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit] {
        // Stays false when the header is missing or no number; the readyRead check then has to
        // catch an oversized body.
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > limit)
            cutOff(reply, QStringLiteral("the answer announces %1 bytes, more than the limit of %2 bytes")
                              .arg(announced)
                              .arg(limit));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, limit] {
        // Counts the bytes waiting unread in the reply.
        if (reply->bytesAvailable() > limit)
            cutOff(reply, QStringLiteral("the answer is larger than the limit of %1 bytes").arg(limit));
    });
}

QString httpErrorText(const QNetworkReply &reply)
{
    // Must come before the error code: abort() also leaves OperationCanceledError, which would
    // otherwise be reported as a time-out.
    const QVariant cut = reply.property(bodyLimitExceeded);
    if (cut.isValid())
        return cut.toString();
    if (reply.error() == QNetworkReply::OperationCanceledError)
        return QStringLiteral("nothing arrived for %1 ms").arg(reply.request().transferTimeout());
    return reply.errorString();
}

void reportHttpFailure(const QString &url, const QString &reason)
{
    // Built whole and written in one call, to keep the message in one piece when several threads
    // report.
    const QByteArray line = ("Error while loading data from " + url + ":\n" + reason + '\n').toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

}
