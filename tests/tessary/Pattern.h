#pragma once
// File contents for range reads: neighbouring bytes differ, so bytes from the
// wrong place of the file cannot pass for the requested ones.
#include <QByteArray>

inline QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}
