#pragma once
// Collects bytes offset .. offset + size - 1 of a file from the answer to a
// ranged GET, as the body arrives. A 206 answer must announce exactly that range
// and hold exactly its bytes. A 200 answer is the whole file (the server ignored
// "Range"): the range is cut out of it and the rest of the body is not needed.
// Any other answer, and a body that ends early or runs long, fails.
#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

namespace tessary {

class RangeBody {
public:
    enum Progress { More, Enough, Failed };

    RangeBody(quint64 offset, int size);

    int size() const { return m_size; }
    // The value of the request's "Range" header for this range.
    QByteArray rangeHeader() const;

    // Judges the answer's status and "Content-Range" header, before any body.
    Progress begin(int status, const QByteArray &contentRange);
    bool begun() const { return m_begun; }
    // Takes what the body has ready. Enough: the range is in and the rest of
    // the body can be dropped.
    Progress receive(QIODevice &body);
    // The body has ended.
    void end();

    bool complete() const;
    bool failed() const { return !m_failure.isEmpty(); }
    const QString &failure() const { return m_failure; }
    // The range as an array allocated with new[], owned by the caller; null
    // unless complete().
    char *take();

private:
    Progress fail(const QString &why);
    bool announcesRange(const QByteArray &contentRange) const;

    const quint64 m_offset;
    const int m_size;
    bool m_begun = false;
    bool m_wholeFile = false;
    bool m_ended = false;
    quint64 m_toSkip = 0; // bytes of a whole-file body before the range
    std::unique_ptr<char[]> m_data;
    int m_filled = 0;
    QString m_failure;
};

}
