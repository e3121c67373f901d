#pragma once
// The viewer program run as a host runs it: its own settings store, commands
// written to its standard input, its standard output read back, and its window
// found and photographed on the X display the tests run on.
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class ViewerProcess {
public:
    ViewerProcess();
    ~ViewerProcess();

    // In `workingDirectory` when one is given.
    bool start(const QStringList &arguments, const QString &workingDirectory = {});
    // Starts as start() does, with standard output on a pipe of the test's own,
    // whose read end closeOutput() closes as a host that goes away does.
    bool startWithClosableOutput(const QStringList &arguments);
    void closeOutput();
    void send(const QByteArray &line);
    // The host closes its end of the viewer's standard input.
    void closeInput() { process.closeWriteChannel(); }
    // Everything written to standard output so far.
    QByteArray output();
    // Waits until standard output holds `text`; false after `timeoutMs`.
    bool waitForOutput(const QByteArray &text, int timeoutMs = 30000);
    // Waits for the end and returns its exit code; -1 when it does not end in time or crashed.
    int waitForExit(int timeoutMs = 30000);
    // Ends a viewer that is left running; false when it is still running afterwards.
    bool kill();
    bool isRunning() const { return process.state() != QProcess::NotRunning; }
    qint64 pid() const { return process.processId(); }
    // Processor time the viewer has used so far, user and system; -1 when unknown.
    double cpuSeconds() const;

    QString settingsFile() const;

    // Titles of every window on the display.
    static QStringList windowNames();
    // The window titled "TORVEX Viewer" as shown on the display; null if not found.
    static QImage grabMainWindow();

private:
    QProcess process;
    QTemporaryDir configHome;
    QByteArray stdoutText;
    // Read end of the closable standard output; -1 when QProcess reads it.
    int outputReader = -1;
};

// Polls `condition` (with the event loop turning) until it holds or `timeoutMs` pass.
bool pollUntil(const std::function<bool()> &condition, int timeoutMs);
