#pragma once
// The adaptive model of one kind of symbol in a compressed patch stream:
// symbols counts that all start at 1. Coding a symbol adds 1 to its count; when
// the total reaches the limit every count is halved, keeping at least 1. The
// encoder and the decoder must update their models in the same order.
#include <QtGlobal>

#include <vector>

namespace tessary {

class FrequencyModel {
public:
    FrequencyModel(int symbols, quint32 limit)
        : m_freq(size_t(symbols), 1), m_total(quint32(symbols)), m_limit(limit)
    {
    }

    int symbols() const { return int(m_freq.size()); }
    quint32 total() const { return m_total; }
    quint32 limit() const { return m_limit; }
    quint32 frequency(int symbol) const { return m_freq[size_t(symbol)]; }

    // Sum of the counts of the symbols before symbol (the encoder's side).
    quint32 start(int symbol) const
    {
        quint32 sum = 0;
        for (int i = 0; i < symbol; ++i)
            sum += m_freq[size_t(i)];
        return sum;
    }

    // The decoder's side: the symbol whose range start .. start + frequency - 1,
    // scaled by unit, holds offset; -1 when offset is not below total * unit.
    // Comparing against multiples of the unit spares the decoder a division
    // (floor(offset / unit) < c exactly when offset < c * unit).
    int find(quint32 offset, quint32 unit, quint32 &start, quint32 &frequency) const
    {
        quint32 sum = 0;
        const int n = symbols();
        for (int i = 0; i < n; ++i) {
            const quint32 f = m_freq[size_t(i)];
            if (offset < (sum + f) * unit) {
                start = sum;
                frequency = f;
                return i;
            }
            sum += f;
        }
        return -1;
    }

    void update(int symbol)
    {
        ++m_freq[size_t(symbol)];
        if (++m_total < m_limit)
            return;
        m_total = 0;
        for (quint32 &f : m_freq) {
            f = (f >> 1) + 1;
            m_total += f;
        }
    }

private:
    std::vector<quint32> m_freq;
    quint32 m_total;
    quint32 m_limit;
};

}
