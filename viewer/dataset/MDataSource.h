#pragma once
// A whole file, local or behind an HTTP server. Every buffer it hands out is an
// array allocated with new[] that the receiver owns and releases with delete[].
// A file larger than the source's size limit is refused before it is read
// whole: the limits lie far above what a real dataset holds, so that a hostile
// address or a wrong file costs no gigabytes of memory.
#include <QObject>
#include <QString>
#include <QtGlobal>

class MDataSource : public QObject {
    Q_OBJECT
public:
    // A dataset index of a hundred thousand photographs takes tens of megabytes.
    static constexpr qint64 largestIndexBytes = qint64(512) << 20;
    // A photograph, thumbnail or map picture: a 100-megapixel JPEG at the
    // finest quality takes some 60 megabytes.
    static constexpr qint64 largestPictureBytes = qint64(256) << 20;
    // A polygon model read whole.
    static constexpr qint64 largestModelBytes = qint64(1) << 30;

    // The size limit starts at that of a dataset index.
    explicit MDataSource(const QString &path) : path(path) {}

    virtual bool exists() = 0;
    // Starts reading the whole file; the bytes arrive as loaded(), or no buffer
    // and size 0 when the file cannot be read.
    virtual void load() = 0;
    // Reads the whole file before returning it; null and size 0 on failure.
    virtual char *loadAll(int &size) = 0;

    // Set before loading; kept within the int that a buffer's size is.
    void setSizeLimit(qint64 bytes);
    qint64 sizeLimit() const { return m_sizeLimit; }
    // Why the last read failed; empty after one that did not.
    const QString &failure() const { return m_failure; }

signals:
    void loaded(char *mem, int size);

protected:
    void setFailure(const QString &reason) { m_failure = reason; }
    // "the file of N bytes is larger than the limit of M bytes"
    QString tooLargeText(qint64 size) const;

    QString path;

private:
    qint64 m_sizeLimit = largestIndexBytes;
    QString m_failure;
};
