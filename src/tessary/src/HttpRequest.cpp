#include "HttpRequest.h"

#include <QNetworkReply>
#include <QUrl>

#include <cstdio>

namespace tessary {

QNetworkRequest httpGetRequest(const QString &url, int transferTimeout)
{
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(transferTimeout);
    return request;
}

QString httpErrorText(const QNetworkReply &reply)
{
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
