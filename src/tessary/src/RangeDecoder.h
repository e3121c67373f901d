#pragma once
// The range decoder of compressed patch streams (carry-less, 32-bit): symbols
// narrow the range [low, low + range) in which the stream's code lies, and
// whole bytes shift in whenever the range gets short. An encoder flushes the
// four bytes of its low end last, so a valid stream is never read past its end.
//
// An invalid stream (read past its end, or a code outside every symbol) makes
// the decoder fail: every later call returns 0 and leaves the state alone.
#include "FrequencyModel.h"
#include "PatchStream.h"
#include "Zigzag.h"

#include <QtGlobal>

namespace tessary {

class RangeDecoder {
public:
    RangeDecoder(const char *stream, int size) : m_at(stream), m_end(stream + size)
    {
        for (int i = 0; i < 4; ++i)
            m_code = (m_code << 8) | nextByte();
    }

    bool failed() const { return m_failed; }

    // A value below count, all equally likely; count is a power of two
    // up to 65536.
    quint32 decodeUniform(quint32 count)
    {
        if (m_failed)
            return 0;
        m_range /= count;
        const quint32 value = (m_code - m_low) / m_range;
        if (value >= count)
            return fail();
        narrow(value, value + 1);
        return value;
    }

    // A symbol of the model, which then learns it.
    int decodeSymbol(FrequencyModel &model)
    {
        if (m_failed)
            return 0;
        m_range /= model.total();
        quint32 start = 0, frequency = 0;
        const int symbol = model.find(m_code - m_low, m_range, start, frequency);
        if (symbol < 0)
            return int(fail());
        narrow(start, start + frequency);
        model.update(symbol);
        return symbol;
    }

    // prediction plus a signed difference coded as a magnitude class k of
    // the model (18 classes) and, for k > 1, the k - 1 low bits of
    // 2^(k - 1) + low bits.
    qint32 decodeIndex(FrequencyModel &magnitudes, qint32 prediction)
    {
        quint32 k = quint32(decodeSymbol(magnitudes));
        if (k > 1) {
            const quint32 base = quint32(1) << (k - 1);
            k = base + decodeUniform(base);
        }
        return prediction + zigzagValue(k);
    }

private:
    quint32 fail()
    {
        m_failed = true;
        return 0;
    }

    quint32 nextByte()
    {
        if (m_at == m_end) {
            m_failed = true;
            return 0;
        }
        return quint8(*m_at++);
    }

    void narrow(quint32 start, quint32 end)
    {
        m_low += start * m_range;
        m_range *= end - start;
        while (patchstream::topByteSettled(m_low, m_range)) {
            m_code = (m_code << 8) | nextByte();
            m_range <<= 8;
            m_low <<= 8;
        }
    }

    const char *m_at;
    const char *const m_end;
    quint32 m_low = 0;
    quint32 m_range = 0xFFFFFFFFu;
    quint32 m_code = 0;
    bool m_failed = false;
};

}
