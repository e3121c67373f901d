#pragma once
// Byte ranges of a local file. Reads and write-backs may come from any thread;
// they take turns on the one file handle.
#include "DataSource.h"

#include <QFile>
#include <QMutex>

namespace tessary {

class FileSource : public DataSource {
    Q_OBJECT
public:
    explicit FileSource(const QString &path) : DataSource(path), m_file(path) {}

    // Read-write opening creates a missing file.
    bool open(bool readOnly) override;
    void close() override;
    // A range that does not lie wholly inside the file fails: no buffer is made
    // for bytes the file cannot hold.
    char *load(quint64 offset, int size, bool async) override;
    void drop(char *data, quint64 offset, int size, bool write) override;

private:
    char *read(quint64 offset, int size);

    QFile m_file;
    QMutex m_mutex;
};

}
