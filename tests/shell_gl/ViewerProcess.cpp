/*
 * Drives the viewer as a child process and observes it from outside through its output, /proc and
 * X command line tools. Standard output reaches the test either through QProcess or through a pipe
 * made here; output() hides the difference and gathers both into one growing text, which the
 * waiting methods search. Waits made with pollUntil() keep the event loop turning, which also lets
 * the viewer's diagnostics through.
 */
#include "ViewerProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // Also false when the tool cannot be started, so a missing tool gives empty output, like one
    // that hangs.
    if (!tool.waitForFinished(20000)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return tool.readAllStandardOutput();
}

QString mainWindowId()
{
    const QByteArray info = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-name"), QStringLiteral("TORVEX Viewer")});
    const QRegularExpressionMatch id =
        QRegularExpression(QStringLiteral("Window id: (0x[0-9a-f]+)")).match(QString::fromLatin1(info));
    return id.hasMatch() ? id.captured(1) : QString();
}

}

bool pollUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0, and it gets a last test after the final wait.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

ViewerProcess::ViewerProcess()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    // A platform plugin chosen for the tests must not carry over to the viewer, whose window has
    // to appear on the X display.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The viewer's own diagnostics stay visible in the test log.
    process.setReadChannel(QProcess::StandardOutput);
    QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                     [this] { qDebug().noquote() << "viewer:" << process.readAllStandardError().trimmed(); });
}

ViewerProcess::~ViewerProcess()
{
    // The viewer must end first: configHome is declared after process, so its folder is removed
    // before the process object goes.
    kill();
    closeOutput();
}

bool ViewerProcess::start(const QStringList &arguments, const QString &workingDirectory)
{
    process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(VIEWER_PATH), arguments);
    // True means the program runs, not that its window is up.
    return process.waitForStarted(20000);
}

bool ViewerProcess::startWithClosableOutput(const QStringList &arguments)
{
    int ends[2];
    // Close-on-exec keeps both original ends out of the viewer. If it inherited the read end,
    // closing ours would not break the pipe.
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    const int writer = ends[1];
    // Only the copy on standard output survives into the viewer.
    process.setChildProcessModifier([writer] { ::dup2(writer, STDOUT_FILENO); });
    // Returns only once the viewer has started or failed to, so the test's write end can then be
    // closed; left open, it would keep the pipe from ever reporting its end.
    const bool started = start(arguments);
    ::close(writer);
    outputReader = ends[0];
    // Without this, output() would block on an empty pipe while the viewer runs.
    fcntl(outputReader, F_SETFL, fcntl(outputReader, F_GETFL) | O_NONBLOCK);
    return started;
}

void ViewerProcess::closeOutput()
{
    if (outputReader < 0)
        return;
    // Saves what is still in the pipe; output() goes on returning it after the close.
    output();
    ::close(outputReader);
    outputReader = -1;
}

void ViewerProcess::send(const QByteArray &line)
{
    process.write(line + '\n');
    process.waitForBytesWritten(5000);
}

QByteArray ViewerProcess::output()
{
    if (outputReader < 0) {
        stdoutText += process.readAllStandardOutput();
        return stdoutText;
    }
    char block[4096];
    ssize_t got = 0;
    // Stops at 0, when the viewer has closed its end, and at -1, when nothing is waiting just now.
    while ((got = ::read(outputReader, block, sizeof block)) > 0)
        stdoutText.append(block, got);
    return stdoutText;
}

bool ViewerProcess::waitForOutput(const QByteArray &text, int timeoutMs)
{
    // Searches all output since the start, so a text split over two reads is found, and one
    // printed before the call matches at once.
    return pollUntil([&] { return output().contains(text); }, timeoutMs);
}

int ViewerProcess::waitForExit(int timeoutMs)
{
    if (!pollUntil([this] { return !isRunning(); }, timeoutMs))
        return -1;
    // Collects the last lines, written between the final poll and the exit.
    output();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool ViewerProcess::kill()
{
    if (isRunning()) {
        process.kill();
        process.waitForFinished(10000);
    }
    return !isRunning();
}

double ViewerProcess::cpuSeconds() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // Fields after the command name, which is in parentheses: utime and stime are 14 and 15.
    const QByteArray text = stat.readAll();
    // The name may itself hold parentheses, hence the last one. The list starts at field 3, so
    // field 14 is at index 11 and field 15 at 12.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() <= 12)
        return -1;
    // At 100 ticks per second, 150 user and 50 system ticks give 2.0.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

QString ViewerProcess::settingsFile() const { return configHome.filePath(QStringLiteral("brenmoor/TORVEX.conf")); }

QStringList ViewerProcess::windowNames()
{
    const QByteArray tree = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    QStringList names;
    // Requiring the window number before the quote takes the title alone, not the class names
    // quoted later on the line; windows without a name are left out.
    const QRegularExpression quoted(QStringLiteral("0x[0-9a-f]+ \"([^\"]*)\""));
    for (auto it = quoted.globalMatch(QString::fromUtf8(tree)); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

QImage ViewerProcess::grabMainWindow()
{
    const QString id = mainWindowId();
    if (id.isEmpty())
        return {};
    // If the tool fails, its empty output decodes to a null image.
    return QImage::fromData(runTool(QStringLiteral("import"), {QStringLiteral("-window"), id, QStringLiteral("png:-")}),
                            "PNG");
}
