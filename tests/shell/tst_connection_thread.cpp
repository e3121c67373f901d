// The host's command lines as the reading thread splits them from its input.
#include "TestRegistry.h"

#include <shell/connection_thread.h>

#include <QTest>

#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The lines readLine takes from `input`, until the end of the input.
QByteArrayList linesOf(const QByteArray &input)
{
    // ends[0] is the reading end and ends[1] the writing end, as pipe defines them.
    int ends[2];
    if (pipe(ends) != 0)
        return {"pipe failed"};
    // Written from another thread: the input may be larger than the pipe holds.
    std::thread writer([&] {
        qsizetype done = 0;
        while (done < input.size()) {
            // write may take fewer bytes than offered, so the loop goes on from where it stopped.
            // Closing the end afterwards is what lets the reader see the end of the input.
            const ssize_t written = ::write(ends[1], input.constData() + done, size_t(input.size() - done));
            if (written <= 0)
                break;
            done += written;
        }
        ::close(ends[1]);
    });
    QByteArrayList lines;
    QByteArray line;
    while (connection_thread::readLine(ends[0], line))
        lines << line;
    // Joined only after everything is read: a writer facing a full pipe would otherwise never
    // finish.
    writer.join();
    ::close(ends[0]);
    return lines;
}

}

// Two steps are tested apart: readLine cuts the input into lines of raw bytes, and decodeLine
// turns one line into text or refuses it.
class tst_connection_thread : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void overlongLineIsCut();
    void closedInputEnds();
    void decoding_data();
    void decoding();
};

void tst_connection_thread::lines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::newRow("nothing") << QByteArray() << QByteArrayList();
    QTest::newRow("one command") << QByteArray("LOAD /a.qdx\n") << QByteArrayList{"LOAD /a.qdx"};
    // Three line ends make three lines, the empty ones included.
    QTest::newRow("empty lines kept") << QByteArray("\nCLOSE\n\n") << QByteArrayList{"", "CLOSE", ""};
    QTest::newRow("carriage returns") << QByteArray("MINIMIZE\r\nRESTORE\r\n")
                                      << QByteArrayList{"MINIMIZE", "RESTORE"};
    // Bytes left when the input ends still count as a line.
    QTest::newRow("last line without end") << QByteArray("MAXIMIZE\nCLOSE") << QByteArrayList{"MAXIMIZE", "CLOSE"};
}

void tst_connection_thread::lines()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArrayList, lines);
    QCOMPARE(linesOf(input), lines);
}

void tst_connection_thread::overlongLineIsCut()
{
    const int limit = connection_thread::maxLineLength;
    // The line is 5 + 3 * limit bytes long, so more than two limits' worth of it has to be
    // dropped.
    const QByteArray longLine = "LOAD " + QByteArray(3 * limit, 'x');
    const QByteArrayList lines = linesOf(longLine + "\nCLOSE\n");
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], longLine.left(limit));
    // The dropped rest does not turn into commands of its own.
    QCOMPARE(lines[1], QByteArray("CLOSE"));
}

void tst_connection_thread::closedInputEnds()
{
    const int input = ::open("/dev/null", O_RDONLY);
    QVERIFY(input >= 0);
    // The old content shows that readLine empties the line even when there is nothing to read.
    QByteArray line = "stale";
    QVERIFY(!connection_thread::readLine(input, line));
    QVERIFY(line.isEmpty());
    ::close(input);
}

void tst_connection_thread::decoding_data()
{
    // A refused line has an empty text, never a partly decoded one.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("LOAD /a.qdx") << true << "LOAD /a.qdx";
    QTest::newRow("UTF-8 path") << QByteArray("LOAD /data/citt\xc3\xa0/sample.qdx") << true
                                << QString::fromUtf8("LOAD /data/città/sample.qdx");
    // Both characters are above ASCII and must stay in the path, neither trimmed as space nor
    // taken as a line end.
    QTest::newRow("no-break space and next line") << QByteArray("LOAD /a\xc2\xa0\xc2\x85.qdx") << true
                                                  << QString::fromUtf8("LOAD /a\u00a0\u0085.qdx");
    QTest::newRow("four-byte character") << QByteArray("LOAD /\xf0\x9f\x97\xba.qdx") << true
                                         << QString::fromUtf8("LOAD /\U0001F5FA.qdx");
    QTest::newRow("byte order mark kept") << QByteArray("\xef\xbb\xbfLOAD") << true
                                          << QChar(0xfeff) + QString("LOAD");
    // The byte e0 opens a three-byte sequence, but a slash follows, so this is not UTF-8.
    QTest::newRow("Latin-1 path") << QByteArray("LOAD /data/citt\xe0/sample.qdx") << false << QString();
    QTest::newRow("sequence cut at the end") << QByteArray("LOAD /citt\xc3") << false << QString();
    // c0 af would be a slash spelled in two bytes, which UTF-8 forbids. The literal is split
    // because the e of "etc" would otherwise be read as part of the hex escape.
    QTest::newRow("overlong slash") << QByteArray("LOAD \xc0\xaf" "etc") << false << QString();
    // The bytes ed a0 80 would give U+D800, half of a surrogate pair and no character by itself.
    QTest::newRow("surrogate") << QByteArray("LOAD /\xed\xa0\x80.qdx") << false << QString();
    // These four bytes would give U+110000, one past the last code point, U+10FFFF.
    QTest::newRow("beyond the last code point") << QByteArray("LOAD /\xf4\x90\x80\x80.qdx") << false << QString();
}

void tst_connection_thread::decoding()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, accepted);
    QFETCH(QString, text);
    // Filled beforehand, so a refusal that leaves the old text in place is noticed.
    QString decoded = "stale";
    QCOMPARE(connection_thread::decodeLine(line, decoded), accepted);
    QCOMPARE(decoded, text);
}

TORVEX_REGISTER_TEST(tst_connection_thread);

#include "tst_connection_thread.moc"
