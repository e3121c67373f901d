#pragma once
// The process's resident memory, as the benchmarks report it: read after
// handing freed heap back to the system, so that it counts what is held.
#include <QByteArray>
#include <QFile>

#include <malloc.h>

inline qint64 residentBytes()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

inline double megabytes(qint64 bytes)
{
    return double(bytes) / (1024 * 1024);
}
