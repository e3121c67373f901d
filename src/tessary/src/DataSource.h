#pragma once
// Random access to the bytes of one large file, local or behind an HTTP server.
// Buffers handed out by load() are arrays allocated with new[]; they go back
// through drop(), which releases them.
#include <QObject>
#include <QString>

namespace tessary {

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(const QString &path) : path(path) {}

    virtual bool open(bool readOnly);
    virtual void close();
    // Reads size bytes at offset. With async the call returns null and the bytes
    // arrive as loaded(); otherwise they are returned. A failed read returns null
    // and emits nothing.
    virtual char *load(quint64 offset, int size, bool async) = 0;
    // Releases data, a buffer from load(); a writable source first writes it back
    // at offset when write is set.
    virtual void drop(char *data, quint64 offset, int size, bool write) = 0;

signals:
    void loaded(char *mem, int size);

protected:
    // A range that names at least one byte and whose end is a valid file position.
    static bool isValidRange(quint64 offset, int size);

    QString path;
};

}
