/*
 * Collects one byte range of a file from an HTTP answer that arrives in pieces. begin judges the
 * status first, receive then takes whatever bytes are available, end marks the end of the answer,
 * and take hands over the finished array. A server may send just the range (206) or the whole file
 * (200), in which case the bytes before the range are skipped. The first failure is final and
 * frees the data.
 */
#include "RangeBody.h"

#include <QIODevice>

#include <algorithm>

namespace tessary {

RangeBody::RangeBody(quint64 offset, int size) : m_offset(offset), m_size(size) {}

QByteArray RangeBody::rangeHeader() const
{
    // Both ends are inclusive: offset 256 and size 100 give bytes=256-355.
    return "bytes=" + QByteArray::number(m_offset) + '-' + QByteArray::number(m_offset + quint64(m_size) - 1);
}

RangeBody::Progress RangeBody::begin(int status, const QByteArray &contentRange)
{
    m_begun = true;
    if (status == 200) {
        m_wholeFile = true;
        m_toSkip = m_offset;
        return More;
    }
    if (status != 206)
        return fail(QStringLiteral("the server answered with status %1").arg(status));
    if (!announcesRange(contentRange))
        return fail(QStringLiteral("the server sent the range \"%1\" for \"%2\"")
                        .arg(QString::fromLatin1(contentRange), QString::fromLatin1(rangeHeader())));
    return More;
}

// "bytes FIRST-LAST/LENGTH" (LENGTH may be "*") naming exactly the requested bytes.
bool RangeBody::announcesRange(const QByteArray &contentRange) const
{
    if (!contentRange.startsWith("bytes "))
        return false;
    const QByteArray rangeText = contentRange.mid(6).trimmed();
    const qsizetype dash = rangeText.indexOf('-');
    const qsizetype slash = rangeText.indexOf('/');
    // There must be text before the dash, and the slash must come after it; otherwise the cuts
    // below would not match the fields.
    if (dash <= 0 || slash <= dash)
        return false;
    bool firstOk = false, lastOk = false, lengthOk = true;
    const quint64 first = rangeText.left(dash).toULongLong(&firstOk);
    const quint64 last = rangeText.mid(dash + 1, slash - dash - 1).toULongLong(&lastOk);
    const QByteArray lengthText = rangeText.mid(slash + 1);
    quint64 length = 0;
    if (lengthText != "*")
        length = lengthText.toULongLong(&lengthOk);
    const quint64 wantedLast = m_offset + quint64(m_size) - 1;
    // Positions count from 0, so a stated length has to be greater than the last one.
    return firstOk && lastOk && lengthOk && first == m_offset && last == wantedLast
           && (lengthText == "*" || length > last);
}

RangeBody::Progress RangeBody::receive(QIODevice &body)
{
    if (failed())
        return Failed;
    if (!m_begun)
        return fail(QStringLiteral("the answer has no status"));
    // Bytes before the range are dropped as they come; m_toSkip carries the rest over to the next
    // call.
    while (m_toSkip > 0 && body.bytesAvailable() > 0) {
        const qint64 skipped = body.skip(qint64(std::min<quint64>(m_toSkip, quint64(body.bytesAvailable()))));
        if (skipped <= 0)
            return More;
        m_toSkip -= quint64(skipped);
    }
    if (m_toSkip > 0)
        return More;
    while (m_filled < m_size && body.bytesAvailable() > 0) {
        // Only made once bytes of the range arrive, so an answer that never
        // reaches them costs nothing.
        if (!m_data)
            m_data.reset(new char[m_size]);
        const qint64 got = body.read(m_data.get() + m_filled, m_size - m_filled);
        if (got <= 0)
            return More;
        m_filled += int(got);
    }
    if (m_filled < m_size)
        return More;
    // The rest of the file may still follow, but nothing in it is needed, so the caller can stop
    // here.
    if (m_wholeFile)
        return Enough;
    // A 206 answer was announced as exactly the range, so surplus bytes contradict its header.
    if (body.bytesAvailable() > 0)
        return fail(QStringLiteral("the answer holds more than the %1 requested bytes").arg(m_size));
    // Even a full range reports More here, since only end shows that no surplus follows; complete
    // therefore waits for m_ended.
    return More;
}

void RangeBody::end()
{
    m_ended = true;
    if (!failed() && m_filled < m_size)
        fail(QStringLiteral("the answer holds %1 of the %2 requested bytes").arg(m_filled).arg(m_size));
}

bool RangeBody::complete() const
{
    return !failed() && m_begun && m_filled == m_size && (m_wholeFile || m_ended);
}

char *RangeBody::take()
{
    // Ownership passes to the caller, who must delete[] the array; a second call returns null.
    return complete() ? m_data.release() : nullptr;
}

RangeBody::Progress RangeBody::fail(const QString &why)
{
    // Later failures are often consequences of the first, so its text is kept.
    if (m_failure.isEmpty())
        m_failure = why;
    m_data.reset();
    return Failed;
}

}
