#pragma once
// Whole files for the tests: inputs made on the spot and outputs read back.
#include <QByteArray>
#include <QFile>
#include <QString>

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

}
