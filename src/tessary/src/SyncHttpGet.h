#pragma once
// One GET answered before wait() returns, usable from any thread: the request
// goes out on the calling thread's own network access manager (made on the
// thread's first request and kept until the thread ends, so connections are
// reused) and a local event loop runs until the answer is complete, or until
// the thread's ReadInterrupter, if it has one, cuts it short.
#include <QNetworkRequest>

#include <memory>

class QNetworkReply;

namespace tessary {

class SyncHttpGet {
public:
    explicit SyncHttpGet(const QNetworkRequest &request);
    ~SyncHttpGet();
    SyncHttpGet(const SyncHttpGet &) = delete;
    SyncHttpGet &operator=(const SyncHttpGet &) = delete;

    // Connect to its signals before wait() to follow the body as it arrives.
    QNetworkReply *reply() const { return m_reply.get(); }
    // Returns once the reply has finished, with or without error.
    void wait();

private:
    std::unique_ptr<QNetworkReply> m_reply;
};

}
