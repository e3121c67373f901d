// Answers to a ranged GET as any server might send them: the status, the
// "Content-Range" header and a body arriving in pieces. Whatever passes must be
// exactly the requested bytes.
//
// Input: offset (2 bytes), range size - 1 (2 bytes), status selector, piece
// size - 1, header length, then the header and the body.
#include <RangeBody.h>

#include <QBuffer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 7)
        return 0;
    const quint64 offset = data[0] | data[1] << 8;
    const int rangeSize = (data[2] | data[3] << 8) + 1;
    const int status = data[4] < 128 ? 206 : data[4] < 192 ? 200 : data[4];
    const int piece = data[5] + 1;
    const size_t headerLength = std::min<size_t>(data[6], size - 7);
    const QByteArray header(reinterpret_cast<const char *>(data + 7), qsizetype(headerLength));
    const QByteArray body(reinterpret_cast<const char *>(data + 7 + headerLength), qsizetype(size - 7 - headerLength));

    tessary::RangeBody range(offset, rangeSize);
    range.begin(status, header);
    for (qsizetype at = 0; at < body.size(); at += piece) {
        QByteArray chunk = body.mid(at, piece);
        QBuffer device(&chunk);
        device.open(QIODevice::ReadOnly);
        if (range.receive(device) != tessary::RangeBody::More)
            break;
    }
    range.end();

    const std::unique_ptr<char[]> taken(range.take());
    if (!taken)
        return 0;
    const QByteArray expected = status == 200 ? body.mid(qsizetype(offset), rangeSize) : body;
    if (expected != QByteArray(taken.get(), rangeSize))
        std::abort();
    return 0;
}
