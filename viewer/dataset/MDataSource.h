#pragma once
// A whole file, local or behind an HTTP server. Every buffer it hands out is an
// array allocated with new[] that the receiver owns and releases with delete[].
#include <QObject>
#include <QString>

class MDataSource : public QObject {
    Q_OBJECT
public:
    explicit MDataSource(const QString &path) : path(path) {}

    virtual bool exists() = 0;
    // Starts reading the whole file; the bytes arrive as loaded(), or no buffer
    // and size 0 when the file cannot be read.
    virtual void load() = 0;
    // Reads the whole file before returning it; null and size 0 on failure.
    virtual char *loadAll(int &size) = 0;

signals:
    void loaded(char *mem, int size);

protected:
    QString path;
};
