#pragma once
// The cache token of one patch entry: where its bytes are in RAM and its
// buffers on the GPU.
#include <Token.h>

#include <QDeadlineTimer>
#include <QtGlobal>

namespace tessary {

class Tessary;

// The heaps compare the value only; frame tells in which frame the
// prioritizer last wrote it, aged whether it did so by ageing a patch its
// walk missed rather than by reaching it.
struct PatchPriority {
    float value = 0;
    int frame = 0;
    bool aged = false;

    friend bool operator<(const PatchPriority &a, const PatchPriority &b) { return a.value < b.value; }
};

class TessaryToken : public Token<PatchPriority> {
public:
    TessaryToken(Tessary *tessary, quint32 entry) : tessary(tessary), entry(entry) {}

    Tessary *tessary;
    quint32 entry;
    // The patch in RAM (raw layout); null when not resident.
    char *data = nullptr;
    // Bytes accounted: 4 + nvert * vertex size + nface * face size.
    int size = 0;
    // GL buffer names; 0 when not on the GPU.
    unsigned vbo = 0;
    unsigned ibo = 0;
    // Copied from the patch when it is uploaded.
    quint16 nvert = 0;
    quint16 nface = 0;
    // The RAM stage's last load of the patch failed, and when it may try
    // again; both belong to its thread.
    bool loadFailed = false;
    QDeadlineTimer retry;
};

}
