#pragma once
// The cache token of one patch entry: where its bytes are in RAM and its
// buffers on the GPU.
#include <Token.h>

#include <QDeadlineTimer>
#include <QtGlobal>

#include <atomic>

namespace tessary {

class Tessary;

// The heaps compare the value, and put a patch whose last load failed below
// every other: one bad patch on top of the queue would hold back all the
// patches behind it. frame tells in which frame the prioritizer last wrote
// it, aged whether it did so by ageing a patch its walk missed rather than by
// reaching it.
struct PatchPriority {
    float value = 0;
    int frame = 0;
    bool aged = false;
    bool failed = false;

    friend bool operator<(const PatchPriority &a, const PatchPriority &b)
    {
        if (a.failed != b.failed)
            return a.failed;
        return a.value < b.value;
    }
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
    // The RAM stage's last load of the patch failed; written by its thread,
    // read by the walks and streaming() on the GUI thread.
    std::atomic<bool> loadFailed{false};
    // When the RAM stage may read a failed patch again; its thread's alone.
    QDeadlineTimer retry;
};

}
