#pragma once
// The 96-byte header of a Tessary file as values.
#include "Signature.h"

#include <QtGlobal>

namespace tessary {

struct TessaryHeader {
    static constexpr int bytes = 96;
    static constexpr quint8 compressedCode = 2;

    Signature vertex;
    Signature face;
    bool compressed = false;
    quint32 entryCount = 0;
    quint32 indexSize = 0;
    float center[3] = {0, 0, 0};
    // -1 until a header has been read.
    float radius = -1;
    quint64 entryTableOffset = 0;
    quint64 indexOffset = 0;

    static TessaryHeader fromBytes(const char *data);
    // Fields the file does not interpret are written as zeros.
    void toBytes(char *data) const;
};

}
