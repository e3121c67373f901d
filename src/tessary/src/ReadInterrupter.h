#pragma once
// Lets the thread that drives a worker cut short the synchronous HTTP read the
// worker waits for: a pipeline that pauses or stops must not wait for a stalled
// server. The worker installs one on its own thread, and the synchronous reads
// made there (SyncHttpGet) register with it.
#include <QMutex>

class QNetworkReply;

namespace tessary {

class ReadInterrupter {
public:
    // The calling thread's interrupter; null when it has none.
    static ReadInterrupter *current();
    // Makes `interrupter` the calling thread's; null removes it.
    static void install(ReadInterrupter *interrupter);
    // The reply was cut short by an interrupter, not by the server or the network.
    static bool wasInterrupted(const QNetworkReply &reply);

    // Any thread: aborts the read in flight. With none in flight the thread's
    // next read is refused instead, so that one about to start cannot slip
    // past a pause or a stop.
    void interrupt();
    // True when a read was aborted or refused since the previous call.
    bool takeInterrupted();

    // The reading thread, around its event loop: false when the read was
    // refused, in which case the reply has been aborted.
    bool begin(QNetworkReply *reply);
    void end();

private:
    QMutex mutex;
    QNetworkReply *reading = nullptr;
    bool refuseNext = false;
    bool interrupted = false;
};

}
