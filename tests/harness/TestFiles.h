#pragma once
// Whole files for the tests: inputs made on the spot and outputs read back.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>

namespace TestFiles {

// The file's bytes; none when it cannot be opened.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when every byte was written.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A new[] copy, for readers that take over their buffer and delete it.
inline char *ownedCopy(const QByteArray &bytes)
{
    char *buffer = new char[size_t(bytes.size())];
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    return buffer;
}

}
