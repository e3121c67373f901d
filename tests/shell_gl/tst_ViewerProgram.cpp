// The viewer program driven as a host drives it: commands on standard input,
// lines on standard output, the window on the display, the settings it leaves.
#include "ShellDatasets.h"
#include "TestRegistry.h"
#include "ViewerProcess.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Bounds for the slow sanitizer builds on a busy machine.
constexpr int startMs = 60000;
constexpr int drawMs = 90000;

bool isModelColour(QRgb pixel)
{
    return qRed(pixel) > 150 && qRed(pixel) > 3 * qGreen(pixel) && qRed(pixel) > 3 * qBlue(pixel);
}

bool isOverlayBlue(QRgb pixel)
{
    return qBlue(pixel) > 150 && qBlue(pixel) > 2 * qRed(pixel) && qBlue(pixel) > 2 * qGreen(pixel);
}

bool near(QRgb pixel, const QColor &colour)
{
    return qAbs(qRed(pixel) - colour.red()) < 8 && qAbs(qGreen(pixel) - colour.green()) < 8 &&
           qAbs(qBlue(pixel) - colour.blue()) < 8;
}

// A band of rows [top, bottom) at the left of the view holds a pixel of the overlay's blue.
bool blueInRows(const QImage &frame, int top, int bottom)
{
    for (int y = qMax(top, 0); y < qMin(bottom, frame.height()); ++y)
        for (int x = 0; x < 200; ++x)
            if (isOverlayBlue(frame.pixel(x, y)))
                return true;
    return false;
}

}

class tst_ViewerProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void drawsTheLoadedModel_data();
    void drawsTheLoadedModel();
    void missingSourceShowsWarning();
    void unknownCommands();
    void geoPositionTakesTheRestOfTheLine();
    void closeSavesTheOptions();
    void closedOutputKeepsTheViewerRunning();
    void withoutSwitchStandardInputIsNotRead();
    void endOfInputEndsTheThread();

private:
    QTemporaryDir folder;
    QString plyIndex;
    QString tessaryIndex;
    QString cittaIndex;
};

void tst_ViewerProgram::initTestCase()
{
    QVERIFY(folder.isValid());
    QString error;
    QVERIFY(QDir(folder.path()).mkpath("ply") && QDir(folder.path()).mkpath("tessary"));
    plyIndex = ShellDatasets::writePlyDataset(folder.filePath("ply"), error);
    QVERIFY2(!plyIndex.isEmpty(), qPrintable(error));
    tessaryIndex = ShellDatasets::writeTessaryDataset(folder.filePath("tessary"), error);
    QVERIFY2(!tessaryIndex.isEmpty(), qPrintable(error));
    const QString citta = folder.filePath(QString::fromUtf8("città"));
    QVERIFY(QDir().mkpath(citta));
    cittaIndex = ShellDatasets::writePlyDataset(citta, error);
    QVERIFY2(!cittaIndex.isEmpty(), qPrintable(error));
    QVERIFY2(!ViewerProcess::windowNames().contains("TORVEX Viewer"), "another viewer is on the display");
}

void tst_ViewerProgram::drawsTheLoadedModel_data()
{
    QTest::addColumn<QString>("index");
    QTest::newRow("polygon model") << plyIndex;
    QTest::newRow("Tessary model") << tessaryIndex;
    // The host writes the path in UTF-8.
    QTest::newRow("folder named città") << cittaIndex;
}

void tst_ViewerProgram::drawsTheLoadedModel()
{
    QFETCH(QString, index);
    ViewerProcess viewer;
    QVERIFY(viewer.start({"-C"}));
    QVERIFY(viewer.waitForOutput("Waiting Message!!", startMs));
    QVERIFY(pollUntil([] { return !ViewerProcess::grabMainWindow().isNull(); }, startMs));

    viewer.send("LOAD " + index.toUtf8());
    // The window's middle shows the model once loaded and, for a Tessary model, streamed.
    QImage frame;
    QRgb middle = 0;
    const bool drawn = pollUntil(
        [&] {
            frame = ViewerProcess::grabMainWindow();
            middle = frame.isNull() ? 0 : frame.pixel(frame.width() / 2, frame.height() * 2 / 5);
            return isModelColour(middle);
        },
        drawMs);
    QVERIFY2(drawn, qPrintable("middle of the window: " + QColor(middle).name()));
    // Above the square, between the minimap and the navigation pad, the index's background shows.
    const QRgb above = frame.pixel(frame.width() / 2, 10);
    QVERIFY2(near(above, ShellDatasets::background), qPrintable(QColor(above).name()));
    // The first information line's baseline is at width / 4 + 16, the text above it.
    const int baseline = frame.width() / 4 + 16;
    QVERIFY(blueInRows(frame, baseline - 10, baseline + 1));
    QVERIFY(!blueInRows(frame, baseline - 40, baseline - 16));

    viewer.send("CLOSE");
    QCOMPARE(viewer.waitForExit(startMs), 0);
}

void tst_ViewerProgram::missingSourceShowsWarning()
{
    ViewerProcess viewer;
    QVERIFY(viewer.start({"-C"}));
    QVERIFY(viewer.waitForOutput("Waiting Message!!", startMs));
    viewer.send("LOAD " + folder.filePath("nothing-here.qdx").toUtf8());
    QVERIFY(pollUntil([] { return ViewerProcess::windowNames().contains("Source not found"); }, startMs));
    // Commands still arrive while the box is up.
    viewer.send("CLOSE");
    QCOMPARE(viewer.waitForExit(startMs), 0);
}

void tst_ViewerProgram::unknownCommands()
{
    ViewerProcess viewer;
    // Qt takes its own options first; "-C" is then the first argument left.
    QVERIFY(viewer.start({"-style", "fusion", "-C"}));
    viewer.send("load " + plyIndex.toUtf8());
    viewer.send("JUMP 1 2");
    viewer.send("");
    // A line that is not UTF-8 is refused whole, not opened as some other path.
    const QByteArray latin1Load = "LOAD " + cittaIndex.toLatin1();
    viewer.send(latin1Load);
    viewer.send("CLOSE");
    QCOMPARE(viewer.waitForExit(startMs), 0);
    const QByteArray output = viewer.output();
    QVERIFY(output.startsWith("Running connection thread!!\nWaiting Message!!\n"));
    QVERIFY(output.contains("\nWARNING!! Unknown Command: load\n"));
    QVERIFY(output.contains("\nWARNING!! Unknown Command: JUMP\n"));
    QVERIFY(output.contains("\nWARNING!! Unknown Command: " + latin1Load + "\n"));
    QCOMPARE(output.count("WARNING!!"), 3);
    // The empty line is skipped by the reading thread; the other four arrive.
    QCOMPARE(output.count("Message Incoming!!"), 4);
    // The thread may not get to wait again before the window has closed.
    QVERIFY(output.count("Waiting Message!!") >= 5);
}

void tst_ViewerProgram::geoPositionTakesTheRestOfTheLine()
{
    ViewerProcess viewer;
    QVERIFY(viewer.start({"-C"}));
    viewer.send("GO_TO_GEO_POSITION   8.9366 38.96 more");
    viewer.send("RELOAD_IMAGES 12");
    viewer.send("CLOSE");
    QCOMPARE(viewer.waitForExit(startMs), 0);
    QVERIFY(viewer.output().contains("\nHalcyra framework command - go to long lat: 8.9366 38.96 more\n"));
    QVERIFY(viewer.output().contains("\nReloading images!\n"));
}

void tst_ViewerProgram::closeSavesTheOptions()
{
    ViewerProcess viewer;
    QVERIFY(!QFile::exists(viewer.settingsFile()));
    QVERIFY(viewer.start({"-C"}));
    viewer.send("CLOSE");
    QCOMPARE(viewer.waitForExit(startMs), 0);
    QSettings store(viewer.settingsFile(), QSettings::IniFormat);
    store.beginGroup("options");
    QCOMPARE(store.value("win_size").toSize(), QSize(1024, 768));
    QVERIFY(store.contains("win_pos"));
    QCOMPARE(store.value("ramusage").toInt(), 1024);
    QCOMPARE(store.value("barheight").toString(), QString("0.2 0.2"));
}

void tst_ViewerProgram::closedOutputKeepsTheViewerRunning()
{
    ViewerProcess viewer;
    QVERIFY(viewer.startWithClosableOutput({"-C"}));
    QVERIFY(viewer.waitForOutput("Waiting Message!!", startMs));
    viewer.closeOutput();
    // Every one of these writes a line nobody reads any more.
    viewer.send("NONSENSE");
    viewer.send("RELOAD_IMAGES 3");
    viewer.send("GO_TO_GEO_POSITION 8.9366 38.96");
    viewer.send("CLOSE");
    QCOMPARE(viewer.waitForExit(startMs), 0);
    QSettings store(viewer.settingsFile(), QSettings::IniFormat);
    QCOMPARE(store.value("options/win_size").toSize(), QSize(1024, 768));
}

void tst_ViewerProgram::withoutSwitchStandardInputIsNotRead()
{
    ViewerProcess viewer;
    // "-C" only counts as the first argument.
    QVERIFY(viewer.start({"-c", "-C"}));
    QVERIFY(pollUntil([] { return !ViewerProcess::grabMainWindow().isNull(); }, startMs));
    viewer.send("CLOSE");
    viewer.send("NONSENSE");
    QTest::qWait(2000);
    QVERIFY(viewer.isRunning());
    QVERIFY(viewer.kill());
    QCOMPARE(viewer.output(), QByteArray());
    QVERIFY(!QFile::exists(viewer.settingsFile()));
}

void tst_ViewerProgram::endOfInputEndsTheThread()
{
    ViewerProcess viewer;
    QVERIFY(viewer.start({"-C"}));
    viewer.send("NONSENSE");
    QVERIFY(viewer.waitForOutput("WARNING!! Unknown Command: NONSENSE", startMs));
    viewer.closeInput();
    QTest::qWait(500);
    const double before = viewer.cpuSeconds();
    QTest::qWait(1500);
    const double after = viewer.cpuSeconds();
    QVERIFY(viewer.isRunning());
    QCOMPARE(viewer.output().count("Waiting Message!!"), 2);
    // A thread spinning on the closed input would burn the whole 1.5 s.
    QVERIFY2(after - before < 0.4, qPrintable(QString::number(after - before)));
}

TORVEX_REGISTER_TEST(tst_ViewerProgram);

#include "tst_ViewerProgram.moc"
