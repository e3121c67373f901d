/*
 * Turns lines of standard input into received() signals and prints status lines to standard
 * output. run() passes one reused buffer through readLine() and decodeLine() until the input ends.
 */
#include "connection_thread.h"

#include <QStringDecoder>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <unistd.h>

connection_thread &connection_thread::instance()
{
    // Never deleted because destroying a QThread that still runs, perhaps blocked in read(),
    // aborts the program.
    static connection_thread *const thread = new connection_thread;
    return *thread;
}

bool connection_thread::readLine(int fd, QByteArray &line)
{
    line.resize(0); // keeps the capacity
    bool readAny = false;
    // One byte at a time: nothing is read beyond the line, and command lines are short.
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // Errors other than an interrupted call count as the end of input; bytes already read
        // still form a last line.
        if (got <= 0)
            break;
        // Set before the newline test, so a blank line returns true and run() skips it instead of
        // stopping.
        readAny = true;
        if (c == '\n')
            break;
        if (line.size() < maxLineLength)
            line.append(c);
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return readAny;
}

bool connection_thread::decodeLine(const QByteArray &line, QString &text)
{
    // Stateless makes a character cut off at the line's end an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    text = utf8.decode(line);
    if (!utf8.hasError())
        return true;
    text.clear();
    return false;
}

void connection_thread::writeLine(const QByteArray &text)
{
    // Written by both the GUI thread and this one.
    static std::atomic<bool> outputClosed{false};
    if (outputClosed)
        return;
    // Joined first so that one fwrite, which locks the stream, keeps lines of two threads apart.
    const QByteArray whole = text + '\n';
    if (std::fwrite(whole.constData(), 1, size_t(whole.size()), stdout) != size_t(whole.size()) ||
        std::fflush(stdout) != 0)
        outputClosed = true;
}

void connection_thread::run()
{
    writeLine("Running connection thread!!");
    QByteArray line;
    line.reserve(maxLineLength);
    for (;;) {
        writeLine("Waiting Message!!");
        if (!readLine(STDIN_FILENO, line))
            return;
        if (line.isEmpty())
            continue;
        writeLine("Message Incoming!!");
        QString text;
        if (decodeLine(line, text))
            emit received(text);
        else
            writeLine("WARNING!! Unknown Command: " + line);
    }
}
