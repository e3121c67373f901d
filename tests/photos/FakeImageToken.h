#pragma once
// An image token without a file: its RAM load only counts and succeeds unless
// told to fail, and its texture and shape are what the test sets. For driving
// the photo cache controller and the thumbnails.
#include <photos/images/BaseToken.h>

#include <common/Token.h>

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>

#include <atomic>

class FakeImageToken : public BaseToken, public Token<float> {
public:
    FakeImageToken(const QString &name, qint64 size) : name(name), size(size) {}

    bool loadRam() override
    {
        {
            QMutexLocker lock(&attemptMutex);
            attemptTimes << QDeadlineTimer::current(Qt::PreciseTimer).deadline();
        }
        ++ramAttempts;
        if (loadMs > 0)
            QThread::msleep(ulong(loadMs));
        if (failing)
            return false;
        if (failuresLeft > 0) {
            --failuresLeft;
            return false;
        }
        inRam = true;
        return true;
    }
    bool loadGpu() override { return false; }
    int dropRam() override
    {
        inRam = false;
        return 1;
    }
    int dropGpu() override { return 1; }
    uchar *ramData() override { return nullptr; }
    uint texture() override { return tex; }
    qint64 byteSize() override { return size; }
    Token<float> *cacheRecord() override { return this; }
    QString source() const override { return name; }
    QString failureReason() const override { return QStringLiteral("told to fail"); }
    float aspect() const override { return shape; }

    // Milliseconds on the monotonic clock at which the RAM loads began.
    QList<qint64> ramAttemptTimes()
    {
        QMutexLocker lock(&attemptMutex);
        return attemptTimes;
    }
    // Empty when the first three RAM loads came delayMs and then twice as long
    // apart, or more; else when they came.
    QString backOffProblem(int delayMs)
    {
        const QList<qint64> tries = ramAttemptTimes();
        if (tries.size() >= 3 && tries[1] - tries[0] >= delayMs && tries[2] - tries[1] >= 2 * delayMs)
            return QString();
        QStringList after;
        for (const qint64 at : tries)
            after << QString::number(at - tries.first());
        return QStringLiteral("tries at %1 ms").arg(after.join(QLatin1String(", ")));
    }

    const QString name;
    const qint64 size;
    std::atomic<bool> failing{false};
    // RAM loads that fail before the next one succeeds.
    std::atomic<int> failuresLeft{0};
    // How long a RAM load takes.
    std::atomic<int> loadMs{0};
    std::atomic<int> ramAttempts{0};
    std::atomic<bool> inRam{false};
    std::atomic<uint> tex{0};
    std::atomic<float> shape{0};

private:
    QMutex attemptMutex;
    QList<qint64> attemptTimes;
};
