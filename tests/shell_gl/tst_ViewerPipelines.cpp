// The viewer's worker pipelines seen from outside, as a host sees them: the
// process ends promptly on CLOSE and stays responsive while a model's patches
// hang on a stalled server, and it uses no processor time once it has nothing
// left to load.
#include "ShellDatasets.h"
#include "TestRegistry.h"
#include "ViewerProcess.h"

#include <ScriptedHttpServer.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Bounds for the slow sanitizer builds on a busy machine.
constexpr int startMs = 60000;
// What a host may wait for the exit after CLOSE.
constexpr qint64 closeMs = 2000;
// Far below the transfer time-out a stalled patch read would hold the GUI.
constexpr qint64 replaceMs = 5000;
// The header, entry table and index reads of the model: the server answers
// these and stalls every patch read after them.
constexpr int modelReads = 3;

}

class tst_ViewerPipelines : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void closeWhilePatchReadStalls();
    void replaceModelWhilePatchReadStalls();
    void idleOnceNothingLoads_data();
    void idleOnceNothingLoads();

private:
    // A viewer waiting for commands, with the model of remoteIndex loaded and
    // one of its patch reads hanging on the stalled server.
    bool startStalled(ViewerProcess &viewer, const ScriptedHttpServer &server);
    std::unique_ptr<ScriptedHttpServer> stallingServer() const;
    // Runs one command line and waits until the GUI thread has taken it.
    static bool command(ViewerProcess &viewer, const QByteArray &line);

    QTemporaryDir folder;
    QString plyIndex;
    QString tessaryIndex;
    QString missingModelIndex;
    QByteArray tessaryBytes;
};

void tst_ViewerPipelines::initTestCase()
{
    QVERIFY(folder.isValid());
    QString error;
    plyIndex = ShellDatasets::writePlyDataset(folder.path(), error);
    QVERIFY2(!plyIndex.isEmpty(), qPrintable(error));
    tessaryIndex = ShellDatasets::writeTessaryDataset(folder.path(), error);
    QVERIFY2(!tessaryIndex.isEmpty(), qPrintable(error));
    missingModelIndex = ShellDatasets::writeIndex(folder.path(), "missing.qdx", "./missing.tessary", error);
    QVERIFY2(!missingModelIndex.isEmpty(), qPrintable(error));
    QFile model(folder.filePath("square.tessary"));
    QVERIFY(model.open(QIODevice::ReadOnly));
    tessaryBytes = model.readAll();
    QVERIFY2(!ViewerProcess::windowNames().contains("TORVEX Viewer"), "another viewer is on the display");
}

std::unique_ptr<ScriptedHttpServer> tst_ViewerPipelines::stallingServer() const
{
    return std::make_unique<ScriptedHttpServer>(
        ScriptedHttpServer::answersThenStalls(modelReads, ScriptedHttpServer::answer("200 OK", tessaryBytes)));
}

bool tst_ViewerPipelines::startStalled(ViewerProcess &viewer, const ScriptedHttpServer &server)
{
    QString error;
    const QString index = ShellDatasets::writeIndex(folder.path(), "remote.qdx", server.url("square.tessary"), error);
    if (index.isEmpty() || !viewer.start({"-C"}) || !viewer.waitForOutput("Waiting Message!!", startMs))
        return false;
    viewer.send("LOAD " + index.toUtf8());
    return pollUntil([&] { return server.requests().size() > modelReads; }, startMs);
}

bool tst_ViewerPipelines::command(ViewerProcess &viewer, const QByteArray &line)
{
    // Commands run in order on the GUI thread; the unknown one answers at once.
    static int marks = 0;
    const QByteArray mark = "MARK" + QByteArray::number(++marks);
    viewer.send(line);
    viewer.send(mark);
    return viewer.waitForOutput("WARNING!! Unknown Command: " + mark, startMs);
}

// The host waits for the exit code: the patch read in flight is cut short.
void tst_ViewerPipelines::closeWhilePatchReadStalls()
{
    const auto server = stallingServer();
    ViewerProcess viewer;
    QVERIFY(startStalled(viewer, *server));
    QElapsedTimer clock;
    clock.start();
    viewer.send("CLOSE");
    QCOMPARE(viewer.waitForExit(startMs), 0);
    QVERIFY2(clock.elapsed() < closeMs, qPrintable(QString::number(clock.elapsed())));
}

// Another dataset replaces the model at once; the viewer goes on taking commands.
void tst_ViewerPipelines::replaceModelWhilePatchReadStalls()
{
    const auto server = stallingServer();
    ViewerProcess viewer;
    QVERIFY(startStalled(viewer, *server));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(command(viewer, "LOAD " + plyIndex.toUtf8()));
    QVERIFY2(clock.elapsed() < replaceMs, qPrintable(QString::number(clock.elapsed())));
    viewer.send("CLOSE");
    QCOMPARE(viewer.waitForExit(startMs), 0);
}

void tst_ViewerPipelines::idleOnceNothingLoads_data()
{
    QTest::addColumn<bool>("tessaryFirst");
    QTest::addColumn<QString>("then");
    QTest::newRow("no dataset") << false << QString();
    QTest::newRow("Tessary model, then a polygon model") << true << plyIndex;
    QTest::newRow("Tessary model, then a model that cannot be read") << true << missingModelIndex;
    QTest::newRow("Tessary model, then an index that is not there") << true << folder.filePath("nothing.qdx");
}

// Idle means idle whatever came before: no worker polls for work.
void tst_ViewerPipelines::idleOnceNothingLoads()
{
    QFETCH(bool, tessaryFirst);
    QFETCH(QString, then);
    ViewerProcess viewer;
    QVERIFY(viewer.start({"-C"}));
    QVERIFY(viewer.waitForOutput("Waiting Message!!", startMs));
    QVERIFY(pollUntil([] { return !ViewerProcess::grabMainWindow().isNull(); }, startMs));
    if (tessaryFirst)
        QVERIFY(command(viewer, "LOAD " + tessaryIndex.toUtf8()));
    if (!then.isEmpty())
        QVERIFY(command(viewer, "LOAD " + then.toUtf8()));
    // Time for the last frames to be drawn.
    QTest::qWait(1000);

    constexpr int wallMs = 2000;
    const double before = viewer.cpuSeconds();
    QTest::qWait(wallMs);
    const double used = viewer.cpuSeconds() - before;
    QVERIFY(before >= 0);
    QVERIFY2(used < 0.1 * wallMs / 1000, qPrintable(QString::number(used)));
    viewer.send("CLOSE");
    QCOMPARE(viewer.waitForExit(startMs), 0);
}

TORVEX_REGISTER_TEST(tst_ViewerPipelines);

#include "tst_ViewerPipelines.moc"
