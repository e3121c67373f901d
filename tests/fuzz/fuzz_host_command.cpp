// A host writes anything to the viewer's standard input: the line reader and
// the command split must take any bytes, keep every line within its limit and
// split it into words that come from the line itself.
#include <shell/MainWindow.h>
#include <shell/connection_thread.h>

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

void checkCommand(const QString &line)
{
    const MainWindow::HostCommand parsed = MainWindow::parseHostCommand(line);
    check(line.contains(parsed.command) && line.endsWith(parsed.rest));
    for (const QChar c : parsed.command + parsed.argument)
        check(!c.isSpace());
    check(parsed.command.isEmpty() == line.trimmed().isEmpty());
    check(parsed.argument == parsed.command || parsed.rest.startsWith(parsed.argument));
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
        checkCommand(QString::fromLatin1(line));
    }
    ::close(input);
    return 0;
}
