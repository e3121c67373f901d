#pragma once
// An image token without a file: its RAM load only counts and succeeds unless
// told to fail, and its texture and shape are what the test sets. For driving
// the photo cache controller and the thumbnails.
#include <photos/images/BaseToken.h>

#include <common/Token.h>

#include <QThread>

#include <atomic>

class FakeImageToken : public BaseToken, public Token<float> {
public:
    FakeImageToken(const QString &name, qint64 size) : name(name), size(size) {}

    bool loadRam() override
    {
        ++ramAttempts;
        if (loadMs > 0)
            QThread::msleep(ulong(loadMs));
        if (failing)
            return false;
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
    float aspect() const override { return shape; }

    const QString name;
    const qint64 size;
    std::atomic<bool> failing{false};
    // How long a RAM load takes.
    std::atomic<int> loadMs{0};
    std::atomic<int> ramAttempts{0};
    std::atomic<bool> inRam{false};
    std::atomic<uint> tex{0};
    std::atomic<float> shape{0};
};
