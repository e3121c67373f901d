#pragma once
// Fields of the file's byte layouts, read and written in little-endian order
// at any alignment.
#include <QtEndian>

#include <cstring>

namespace tessary {

template <class T>
T readLE(const char *data)
{
    return qFromLittleEndian<T>(data);
}

template <class T>
void writeLE(char *data, T value)
{
    qToLittleEndian<T>(value, data);
}

template <class T>
void readLE(const char *data, T *values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = readLE<T>(data + i * int(sizeof(T)));
}

template <class T>
void writeLE(char *data, const T *values, int count)
{
    for (int i = 0; i < count; ++i)
        writeLE<T>(data + i * int(sizeof(T)), values[i]);
}

}
