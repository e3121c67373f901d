#pragma once
// A whole file behind an HTTP server, fetched with one GET. load() works from
// the source's own thread; loadAll() may be called from any thread (see
// tessary::SyncHttpGet). Every answer, also a failed one and also that of
// loadAll(), is delivered through loaded(): a failure as no buffer and size 0,
// after the error line on standard error.
#include "MDataSource.h"

#include <HttpRequest.h>

#include <QNetworkAccessManager>

class QNetworkReply;

class MHttpSource : public MDataSource {
    Q_OBJECT
public:
    explicit MHttpSource(const QString &path);

    // Whether the server has the file is known only once it answers.
    bool exists() override { return true; }
    void load() override;
    char *loadAll(int &size) override;

    // A load that transfers nothing for this long fails.
    void setTransferTimeout(int milliseconds) { m_transferTimeout = milliseconds; }

public slots:
    // Finishes an asynchronous load.
    void replyReceived(QNetworkReply *reply);

private:
    // The body of a finished reply, or null and size 0 after reporting why not.
    char *take(QNetworkReply *reply, int &size);
    // Records the reason and writes it to standard error.
    void fail(const QString &reason);

    QNetworkAccessManager m_manager;
    int m_transferTimeout = tessary::defaultTransferTimeout;
};
