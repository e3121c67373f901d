#pragma once
// What the photo cache tests share: the debug lines the workers write, and
// polling with a deadline.
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTest>

#include <atomic>

inline constexpr int deadlineMs = 20000;

// The debug lines written from any thread while it lives; one at a time.
class DebugLines {
public:
    DebugLines() : previous(qInstallMessageHandler(record)) { current = this; }
    ~DebugLines()
    {
        current = nullptr;
        qInstallMessageHandler(previous);
    }

    int count(const QString &part)
    {
        QMutexLocker lock(&mutex);
        int n = 0;
        for (const QString &line : lines)
            n += line.contains(part);
        return n;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        DebugLines *log = current;
        if (!log)
            return;
        {
            QMutexLocker lock(&log->mutex);
            log->lines.append(message);
        }
        log->previous(type, context, message);
    }

    static inline std::atomic<DebugLines *> current{nullptr};
    QtMessageHandler previous;
    QMutex mutex;
    QStringList lines;
};

// Calls done until it returns true, for at most deadlineMs, exactly once per
// try (unlike the QTRY macros), processing events in between.
template <class Done>
bool pollUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > deadlineMs)
            return false;
        QTest::qWait(1);
    }
    return true;
}
