/*
 * Serves byte ranges of a local file as heap arrays and writes changed ones back. load() passes a
 * range to its caller as the return value or, for an asynchronous read, through loaded(); drop()
 * takes the array back and frees it. The file handle is used under one mutex, since another thread
 * moving the position between a seek and its transfer would hit the wrong bytes.
 */
#include "FileSource.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>

#include <memory>

namespace tessary {

bool FileSource::open(bool readOnly)
{
    QMutexLocker lock(&m_mutex);
    // Opening a pipe waits for a writer, and a device need not end.
    const QFileInfo info(m_file.fileName());
    if (info.exists() && !info.isFile()) {
        qDebug().noquote() << "not a regular file:" << m_file.fileName();
        return false;
    }
    if (m_file.open(readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite))
        return true;
    qDebug() << m_file.errorString();
    return false;
}

void FileSource::close()
{
    QMutexLocker lock(&m_mutex);
    m_file.close();
}

char *FileSource::load(quint64 offset, int size, bool async)
{
    char *data = read(offset, size);
    // A failed asynchronous read also ends here: it returns null and emits nothing.
    if (!data || !async)
        return data;
    // The read is already done, in the calling thread and with the mutex released again.
    emit loaded(data, size);
    return nullptr;
}

char *FileSource::read(quint64 offset, int size)
{
    QMutexLocker lock(&m_mutex);
    const auto failure = [&](const QString &why) {
        qDebug().noquote() << QStringLiteral("could not read %1 bytes at %2 of %3: %4").arg(size).arg(offset).arg(path, why);
        return nullptr;
    };
    if (!m_file.isOpen())
        return failure(QStringLiteral("the file is not open"));
    if (!isValidRange(offset, size) || offset + quint64(size) > quint64(m_file.size()))
        return failure(QStringLiteral("the file holds %1 bytes").arg(m_file.size()));
    std::unique_ptr<char[]> data(new char[size]);
    if (!m_file.seek(qint64(offset)) || m_file.read(data.get(), size) != size)
        return failure(m_file.errorString());
    // Up to here each failure frees the array; now the receiver owns it.
    return data.release();
}

void FileSource::drop(char *data, quint64 offset, int size, bool write)
{
    // Takes ownership first, so the array is freed on every path, even after a failed write.
    std::unique_ptr<char[]> released(data);
    if (!write || !data)
        return;
    QMutexLocker lock(&m_mutex);
    if (!isValidRange(offset, size) || !m_file.seek(qint64(offset)) || m_file.write(data, size) != size)
        qDebug().noquote() << QStringLiteral("could not write %1 bytes at %2 of %3: %4")
                                  .arg(size)
                                  .arg(offset)
                                  .arg(path, m_file.errorString());
}

}
