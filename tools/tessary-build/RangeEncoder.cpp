/*
 * Codes values by narrowing an interval held in m_low and m_range. The encode calls first divide
 * the range by their total, then narrow picks the value's share and shifts out settled top bytes.
 */
#include "RangeEncoder.h"

#include <PatchStream.h>
#include <Zigzag.h>

#include <QtAlgorithms>

namespace tessary {

void RangeEncoder::encodeUniform(quint32 value, quint32 count)
{
    Q_ASSERT(value < count && count <= 65536 && (count & (count - 1)) == 0);
    m_range /= count;
    narrow(value, value + 1);
}

void RangeEncoder::encodeSymbol(FrequencyModel &model, int symbol)
{
    Q_ASSERT(symbol >= 0 && symbol < model.symbols());
    m_range /= model.total();
    const quint32 start = model.start(symbol);
    narrow(start, start + model.frequency(symbol));
    // Learned only after coding, because the decoder knows the symbol only once it has read it
    // with the old frequencies.
    model.update(symbol);
}

void RangeEncoder::encodeIndex(FrequencyModel &magnitudes, qint32 value, qint32 prediction)
{
    const quint32 z = zigzagSymbol(value - prediction);
    // Classes 0 and 1 hold one value each, so no low bits follow.
    if (z <= 1) {
        encodeSymbol(magnitudes, int(z));
        return;
    }
    // Class k holds 2^(k - 1) .. 2^k - 1.
    const int k = 32 - qCountLeadingZeroBits(z);
    Q_ASSERT(k < patchstream::magnitudeClasses);
    // For z = 13, k is 4 and base is 8, so the low part is 5 out of 8.
    const quint32 base = quint32(1) << (k - 1);
    encodeSymbol(magnitudes, k);
    encodeUniform(z - base, base);
}

void RangeEncoder::flush()
{
    for (int i = 0; i < 4; ++i) {
        m_out.append(char(m_low >> 24));
        m_low <<= 8;
    }
}

// The decoder's normalisation step for step.
void RangeEncoder::narrow(quint32 start, quint32 end)
{
    m_low += start * m_range;
    m_range *= end - start;
    while (patchstream::topByteSettled(m_low, m_range)) {
        m_out.append(char(m_low >> 24));
        m_range <<= 8;
        m_low <<= 8;
    }
}

}
