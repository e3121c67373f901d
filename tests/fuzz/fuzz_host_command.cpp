// A host writes anything to the viewer's standard input: the line reader, the
// decoder and the command split must take any bytes, keep every line within its
// limit, refuse what is not UTF-8 and split the rest into words that come from
// the line itself, in its order.
#include <shell/HostCommand.h>
#include <shell/connection_thread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

bool isSeparator(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

void checkCommand(const QString &line)
{
    const HostCommand parsed = HostCommand::parse(line);
    check(line.contains(parsed.command) && line.endsWith(parsed.rest));
    for (const QChar c : parsed.command + parsed.argument)
        check(!isSeparator(c));
    check(parsed.command.isEmpty() == std::all_of(line.begin(), line.end(), isSeparator));
    check(parsed.argument == parsed.command || parsed.rest.startsWith(parsed.argument));
    // The words after the command, in order, are the rest of the line without its blanks.
    QString words;
    for (const QString &word : parsed.arguments) {
        check(!word.isEmpty() && std::none_of(word.begin(), word.end(), isSeparator));
        words += word;
    }
    QString rest = parsed.rest;
    rest.removeIf(isSeparator);
    check(words == rest);
    check(parsed.arguments.isEmpty() ? parsed.argument == parsed.command : parsed.argument == parsed.arguments.front());
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int input = memfd_create("host-input", 0);
    check(input >= 0);
    check(size == 0 || ::write(input, data, size) == ssize_t(size));
    check(lseek(input, 0, SEEK_SET) == 0);
    QByteArray line;
    while (connection_thread::readLine(input, line)) {
        check(line.size() <= connection_thread::maxLineLength && !line.contains('\n'));
        QString text;
        if (connection_thread::decodeLine(line, text)) {
            // What was accepted is the line itself.
            check(text.toUtf8() == line);
            checkCommand(text);
        } else {
            check(text.isEmpty());
        }
    }
    ::close(input);
    return 0;
}
