#pragma once
// The decoder of one image file. The level picks the mipmap level or, for
// formats without levels, whether the full picture or a thumbnail is meant.
#include <QString>
#include <QtGlobal>

#include <memory>

class ImageFormat {
public:
    virtual ~ImageFormat() = default;

    virtual int width(int level) = 0;
    virtual int height(int level) = 0;
    virtual qint64 byteSize(int level) = 0;
    virtual uchar *data() = 0;
    virtual uint texture() = 0;
    virtual bool loadRam(int level) = 0;
    virtual bool dropRam(int level) = 0;
    // Called on a thread whose current OpenGL context has its GLEW entry points.
    virtual bool loadGpu(int level) = 0;
    virtual bool dropGpu(int level) = 0;

    // Why the last loadRam or loadGpu failed; empty before any failure.
    QString failureReason() const { return m_failure ? *m_failure : QString(); }

protected:
    // Records why a load failed; false, for returning it.
    bool fail(const QString &reason)
    {
        m_failure = std::make_unique<QString>(reason);
        return false;
    }

private:
    // Held apart: every photograph has two formats, and few ever fail.
    std::unique_ptr<QString> m_failure;
};
