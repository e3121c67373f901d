/*
 * Reports a stage's progress to a stream, in one of two styles chosen once in the constructor.
 * start must come before update and finish, as it sets the name, total and clock that they use.
 */
#include "Progress.h"

#include <unistd.h>

Progress::Progress(std::FILE *stream) : m_stream(stream), m_terminal(::isatty(::fileno(stream)) == 1) {}

void Progress::start(const QString &stage, int total)
{
    m_stage = stage;
    m_total = total;
    m_clock.start();
    if (m_terminal)
        update(0);
    else
        std::fprintf(m_stream, "%s: %d to do\n", qPrintable(m_stage), total);
    // The bar ends without a newline, so a buffered stream could hold it back.
    std::fflush(m_stream);
}

void Progress::update(int done)
{
    if (!m_terminal || m_total <= 0)
        return;
    constexpr int width = 30;
    // Rounds down, so the bar is full only at the end: 25 of 100 fills 30 * 25 / 100 = 7 cells.
    const int filled = int(qint64(width) * done / m_total);
    const double seconds = m_clock.elapsed() / 1000.0;
    // A rate of 0 leaves the remaining time blank instead of dividing by zero.
    const double rate = seconds > 0 ? done / seconds : 0;
    const QString left = rate > 0 ? QStringLiteral("%1 s left").arg(int((m_total - done) / rate + 0.5)) : QStringLiteral("");
    // The carriage return redraws the line, and the closing escape erases what a longer earlier
    // line left behind.
    std::fprintf(m_stream, "\r%s [%s%s] %d/%d %.1f/s %s\033[K", qPrintable(m_stage), qPrintable(QString(filled, u'#')),
                 qPrintable(QString(width - filled, u'.')), done, m_total, rate, qPrintable(left));
    std::fflush(m_stream);
}

void Progress::finish(const QString &result)
{
    const double seconds = m_clock.elapsed() / 1000.0;
    if (m_terminal)
        std::fprintf(m_stream, "\r%s: done in %.1f s%s%s\033[K\n", qPrintable(m_stage), seconds,
                     result.isEmpty() ? "" : ", ", qPrintable(result));
    else
        std::fprintf(m_stream, "%s: done in %.1f s%s%s\n", qPrintable(m_stage), seconds, result.isEmpty() ? "" : ", ",
                     qPrintable(result));
    std::fflush(m_stream);
}
