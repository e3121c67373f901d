/*
 * Copies sizeof(T) bytes into a value and reverses them on a big-endian host; the caller must make
 * sure that many bytes are there.
 */
#pragma once
// Values stored little-endian at any byte address.
#include <QtGlobal>

#include <cstring>

namespace korm {

template <class T>
T loadLE(const char *p)
{
    T value;
    // Copying, unlike a cast pointer, needs no alignment.
    std::memcpy(&value, p, sizeof(T));
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN && sizeof(T) > 1) {
        unsigned char *bytes = reinterpret_cast<unsigned char *>(&value);
        for (size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    }
    return value;
}

}
