// The make-sample program's command line: a malformed one prints the usage,
// exits with 2 and writes nothing.
#include "TestRegistry.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the built program as a separate process with bad arguments and judges it by its exit code,
// its error output and the folder it ran in. Qt Test calls the data slot first, then the test slot
// once for each row, so a new case needs only a new row.
class tst_makeSample : public QObject {
    Q_OBJECT

private slots:
    void badArguments_data();
    void badArguments();
};

void tst_makeSample::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("seed without value") << QStringList{"out", "--seed"};
    // Leading digits are not enough: reading this as 12 and going on would fail the test.
    QTest::newRow("seed not a number") << QStringList{"out", "--seed", "12x"};
    QTest::newRow("negative seed") << QStringList{"out", "--seed", "-3"};
    QTest::newRow("unknown option") << QStringList{"out", "--big"};
    QTest::newRow("two folders") << QStringList{"out", "other"};
    QTest::newRow("photos without count") << QStringList{"out", "--photos"};
    QTest::newRow("photos not a number") << QStringList{"out", "--photos", "many"};
    QTest::newRow("one photo") << QStringList{"out", "--photos", "1"};
    QTest::newRow("too many photos") << QStringList{"out", "--photos", "1000001"};
    QTest::newRow("photos and small") << QStringList{"out", "--photos", "20", "--small"};
}

void tst_makeSample::badArguments()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    QProcess process;
    // The rows name relative folders such as "out", so output would land in this row's own empty
    // directory, which the last check lists.
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(MAKE_SAMPLE_PATH), arguments);
    QVERIFY(process.waitForFinished(60000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardError().startsWith("usage: make-sample <output-folder>"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TORVEX_REGISTER_TEST(tst_makeSample);
#include "tst_makeSample.moc"
