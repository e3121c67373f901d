#pragma once
// What every HTTP read of the viewer shares: which paths are read over the
// network, the GET request with its transfer time-out and the error line that
// a failed read leaves on standard error.
#include <QNetworkRequest>
#include <QString>

class QNetworkReply;

namespace tessary {

// A read that transfers nothing for this long has failed: a stalled server must
// not hold a worker thread for ever.
constexpr int defaultTransferTimeout = 30000; // milliseconds

// "http://" and "https://" URLs; the second are read over TLS by the same code,
// with the server's certificate checked against the trusted ones.
bool isHttpUrl(const QString &path, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

QNetworkRequest httpGetRequest(const QString &url, int transferTimeout);

// Why a reply failed; the transfer time-out, which the network layer calls a
// cancelled operation, by its name.
QString httpErrorText(const QNetworkReply &reply);

// Cuts a reply off as soon as its head announces a body longer than limit
// bytes, or its body grows beyond them, so that a server that never stops
// sending cannot fill the memory before it ends. httpErrorText() then tells
// which, with the limit.
void limitBody(QNetworkReply *reply, qint64 limit);

// "Error while loading data from URL:\nREASON" on the standard error stream.
void reportHttpFailure(const QString &url, const QString &reason);

}
