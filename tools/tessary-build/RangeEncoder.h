#pragma once
// The encoder side of the compressed patch streams' range coder (carry-less,
// 32-bit). Every call narrows [low, low + range) exactly as the matching call
// of RangeDecoder does, so the bytes shifted out here are the bytes the
// decoder shifts in; flush() ends the stream with the four bytes of low.
#include <FrequencyModel.h>

#include <QByteArray>
#include <QtGlobal>

namespace tessary {

class RangeEncoder {
public:
    // The stream is appended to out.
    explicit RangeEncoder(QByteArray &out) : m_out(out) {}

    // value below count, a power of two up to 65536.
    void encodeUniform(quint32 value, quint32 count);
    // The symbol's share of the model, which then learns it.
    void encodeSymbol(FrequencyModel &model, int symbol);
    // value - prediction as a magnitude class of the model (18 classes) and,
    // past class 1, its low bits; value - prediction within -65536 .. 65535.
    void encodeIndex(FrequencyModel &magnitudes, qint32 value, qint32 prediction);
    // Writes the last four bytes; nothing may be encoded afterwards.
    void flush();

private:
    void narrow(quint32 start, quint32 end);

    QByteArray &m_out;
    quint32 m_low = 0;
    quint32 m_range = 0xFFFFFFFFu;
};

}
