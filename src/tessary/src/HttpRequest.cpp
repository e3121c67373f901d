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

// Set on a reply that limitBody() cut off; it holds the limit.
const char *const bodyLimitExceeded = "torvexBodyLimitExceeded";

}

void limitBody(QNetworkReply *reply, qint64 limit)
{
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, limit] {
        if (reply->bytesAvailable() > limit && !reply->property(bodyLimitExceeded).isValid()) {
            reply->setProperty(bodyLimitExceeded, limit);
            reply->abort();
        }
    });
}

QString httpErrorText(const QNetworkReply &reply)
{
    const QVariant limit = reply.property(bodyLimitExceeded);
    if (limit.isValid())
        return QStringLiteral("the answer is larger than %1 bytes").arg(limit.toLongLong());
    if (reply.error() == QNetworkReply::OperationCanceledError)
        return QStringLiteral("nothing arrived for %1 ms").arg(reply.request().transferTimeout());
    return reply.errorString();
}

void reportHttpFailure(const QString &url, const QString &reason)
{
    const QByteArray line = ("Error while loading data from " + url + ":\n" + reason + '\n').toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

}
