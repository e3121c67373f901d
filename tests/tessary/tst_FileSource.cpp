/*
 * Runs a FileSource against real files in a temporary folder and compares what it reads and writes
 * with a byte pattern kept in memory. The 2000-byte model is written once, before the other tests;
 * reading tests open it read-only and the write test works on a copy, so the pattern stays a true
 * picture of the file. load() hands out a buffer, as its return value or through loaded(), and
 * drop() takes it back.
 */
#include "Pattern.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <FileSource.h>

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

#include <sys/stat.h>

using tessary::DataSource;
using tessary::FileSource;
using TestFiles::fileBytes;

class TestFileSource : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_path;
    const QByteArray m_bytes = pattern(2000);

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("model.tessary"));
        QVERIFY(TestFiles::writeFile(m_path, m_bytes));
    }

    // A range that is not wholly inside the file gives nothing, synchronously or
    // not, and no buffer is made for it.
    void load_data()
    {
        QTest::addColumn<qulonglong>("offset");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("readable");

        QTest::newRow("header") << 0ull << 96 << true;
        QTest::newRow("one byte") << 1000ull << 1 << true;
        QTest::newRow("tail") << 1990ull << 10 << true;
        QTest::newRow("whole file") << 0ull << 2000 << true;
        QTest::newRow("across the end") << 1995ull << 10 << false;
        QTest::newRow("after the end") << 2000ull << 1 << false;
        QTest::newRow("no bytes") << 0ull << 0 << false;
        QTest::newRow("negative size") << 0ull << -1 << false;
        // The offset is 2^64 - 2, so adding 4 in 64 bits wraps round to 2, which would pass a
        // plain comparison of the end with the file size of 2000.
        QTest::newRow("end past any position") << std::numeric_limits<qulonglong>::max() - 1 << 4 << false;
    }

    void load()
    {
        QFETCH(qulonglong, offset);
        QFETCH(int, size);
        QFETCH(bool, readable);

        FileSource source(m_path);
        QVERIFY(source.open(true));
        QSignalSpy spy(&source, &DataSource::loaded);
        const QByteArray expected = m_bytes.mid(qsizetype(offset), size);

        // An expected message that does not turn up fails the test, so this also checks that a
        // refused read says so; each of the two loads needs its own registration.
        if (!readable)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^could not read"));
        char *data = source.load(offset, size, false);
        QCOMPARE(data != nullptr, readable);
        if (data)
            QCOMPARE(QByteArray(data, size), expected);
        // Unreadable rows come here with a null pointer, so drop() has to cope with null.
        source.drop(data, offset, size, false);
        QCOMPARE(spy.count(), 0);

        if (!readable)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^could not read"));
        // The asynchronous form returns null in readable rows too; the buffer then comes as the
        // first argument of loaded().
        QVERIFY(!source.load(offset, size, true));
        QCOMPARE(spy.count(), readable ? 1 : 0); // delivered before load() returns
        if (readable) {
            char *mem = spy.at(0).at(0).value<char *>();
            QCOMPARE(spy.at(0).at(1).toInt(), size);
            QCOMPARE(QByteArray(mem, size), expected);
            source.drop(mem, offset, size, false);
        }
    }

    void openFailsOnMissingFile()
    {
        FileSource source(m_dir.filePath(QStringLiteral("missing.tessary")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("No such file"));
        QVERIFY(!source.open(true));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^could not read .*not open"));
        QVERIFY(!source.load(0, 1, false));
    }

    // A pipe or a folder named as a model is refused before it is opened.
    void openRefusesWhatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("path");
        const QString pipe = m_dir.filePath(QStringLiteral("pipe.tessary"));
        // Opening a pipe for reading normally blocks until a writer turns up, and none does here,
        // so a check made after the open could hang the test instead of failing it.
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        QTest::newRow("pipe") << pipe;
        QTest::newRow("folder") << m_dir.path();
    }

    void openRefusesWhatIsNoRegularFile()
    {
        QFETCH(QString, path);
        FileSource source(path);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^not a regular file:"));
        QVERIFY(!source.open(true));
    }

    // drop writes back only when asked, and only the given bytes.
    void dropWritesBack()
    {
        const QString path = m_dir.filePath(QStringLiteral("writable.tessary"));
        QVERIFY(QFile::copy(m_path, path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        FileSource source(path);
        QVERIFY(source.open(false));

        char *kept = source.load(100, 4, false);
        QVERIFY(kept);
        std::fill(kept, kept + 4, 'k');
        // The buffer was altered but is dropped without writing, so no k may show up at 100 in the
        // final comparison.
        source.drop(kept, 100, 4, false);

        char *changed = source.load(300, 4, false);
        QVERIFY(changed);
        std::fill(changed, changed + 4, 'w');
        source.drop(changed, 300, 4, true);
        source.close();

        QByteArray expected = m_bytes;
        expected.replace(300, 4, "wwww");
        QCOMPARE(fileBytes(path), expected);
    }

    void readWriteOpenCreatesTheFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("new.tessary"));
        FileSource source(path);
        QVERIFY(source.open(false));
        // The buffer is handed over to drop() and not freed here. Writing 3 bytes at offset 2 of
        // an empty file leaves a gap that reads as zeros, so the file ends up 5 bytes long.
        source.drop(qstrdup("abc"), 2, 3, true);
        source.close();
        QCOMPARE(fileBytes(path), QByteArray("\0\0abc", 5));
    }
};

TORVEX_REGISTER_TEST(TestFileSource);
#include "tst_FileSource.moc"
