#pragma once
// Reads the host's commands from standard input, one per line, on its own
// thread, and hands every non-empty UTF-8 line to the GUI thread through
// received(); a line that is not UTF-8 it answers with the unknown-command warning.
#include <QByteArray>
#include <QString>
#include <QThread>

class connection_thread : public QThread {
    Q_OBJECT
public:
    // The one instance of the process; created on first use, never deleted.
    static connection_thread &instance();

    // Longest line kept; the rest of a longer line is read and dropped.
    static constexpr int maxLineLength = 64 * 1024;

    // Reads one line from `fd` without its line end ("\n" or "\r\n"), blocking.
    // False at the end of the input when nothing was read before it.
    static bool readLine(int fd, QByteArray &line);

    // The host writes UTF-8. False for bytes that are not UTF-8: such a line is
    // refused whole rather than read with replaced characters.
    static bool decodeLine(const QByteArray &line, QString &text);

    // Writes one line and flushes at once: the host reads through a pipe. After
    // a write fails (the host has closed its end) nothing more is written.
    static void writeLine(const QByteArray &text);

signals:
    void received(QString message);

protected:
    // Ends at the end of standard input: the host has gone and no command can come any more.
    void run() override;

private:
    connection_thread() = default;
};
