#pragma once
// Byte ranges of a file behind an HTTP server: every read is one GET with a
// "Range" header. Asynchronous reads are sent from the source's own thread;
// synchronous ones may come from any thread (see SyncHttpGet). A successful
// read, synchronous or not, is also announced through loaded().
#include "DataSource.h"
#include "HttpRequest.h"

#include <QHash>
#include <QNetworkAccessManager>

#include <memory>

class QNetworkReply;

namespace tessary {

class RangeBody;

class HttpSource : public DataSource {
    Q_OBJECT
public:
    explicit HttpSource(const QString &path);
    ~HttpSource() override;

    // Fails unless the answer holds exactly the range (a whole-file answer is
    // cut down to it), and after the transfer time-out without progress.
    char *load(quint64 offset, int size, bool async) override;
    // Nothing is ever written back.
    void drop(char *data, quint64 offset, int size, bool write) override;

    void setTransferTimeout(int milliseconds) { m_transferTimeout = milliseconds; }

public slots:
    // Finishes an asynchronous read.
    void replyReceived(QNetworkReply *reply);

private:
    QNetworkRequest request(const RangeBody &body) const;
    // The range from a finished reply, announced through loaded(); null after
    // reporting why not.
    char *take(QNetworkReply *reply, RangeBody &body);

    QNetworkAccessManager m_manager;
    // Asynchronous reads in flight.
    QHash<QNetworkReply *, std::shared_ptr<RangeBody>> m_pending;
    int m_transferTimeout = defaultTransferTimeout;
};

}
