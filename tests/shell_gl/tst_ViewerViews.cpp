// The viewer program opening a dataset named on its command line, and a host
// working on its view through commands: the frame saved as a picture, the
// photographs that see a pixel's point, the camera read and set as one line.
#include "ShellDatasets.h"
#include "TestRegistry.h"
#include "ViewerProcess.h"

#include <HttpFixture.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Bounds for the slow sanitizer builds on a busy machine.
constexpr int startMs = 60000;
constexpr int drawMs = 90000;

bool isModelColour(QRgb pixel)
{
    return qRed(pixel) > 150 && qRed(pixel) > 3 * qGreen(pixel) && qRed(pixel) > 3 * qBlue(pixel);
}

// The window's middle shows the model.
bool showsTheModel()
{
    const QImage frame = ViewerProcess::grabMainWindow();
    return !frame.isNull() && isModelColour(frame.pixel(frame.width() / 2, frame.height() * 2 / 5));
}

}

class tst_ViewerViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void commandLineOpens_data();
    void commandLineOpens();
    void hostWorksOnTheView();

private:
    // The line the viewer answers `command` with: the first new line that
    // starts with one of `answers`; empty when none comes.
    static QByteArray answer(ViewerProcess &viewer, const QByteArray &command, const QByteArrayList &answers);
    // SCREENSHOT into `name` in the folder: the picture, null when not saved.
    QImage screenshot(ViewerProcess &viewer, const QString &name);
    // Screenshots until two in a row are the same: the view has come to rest
    // (the photograph's picture has arrived, a glide has ended).
    QImage restingScreenshot(ViewerProcess &viewer, const QString &name);

    QTemporaryDir folder;
    HttpFixture http;
    QString plyIndex;
};

void tst_ViewerViews::initTestCase()
{
    QVERIFY(folder.isValid());
    QString error;
    plyIndex = ShellDatasets::writePlyDataset(folder.path(), error);
    QVERIFY2(!plyIndex.isEmpty(), qPrintable(error));
    QVERIFY2(!ViewerProcess::windowNames().contains("TORVEX Viewer"), "another viewer is on the display");
}

void tst_ViewerViews::commandLineOpens_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("shown");
    QTest::newRow("path") << QStringList{"-C", plyIndex} << true;
    QTest::newRow("path, no command channel") << QStringList{plyIndex} << true;
    QTest::newRow("path from the current folder") << QStringList{"-C", "ply.qdx"} << true;
    QTest::newRow("URL") << QStringList{"-C", "http"} << true;
    QTest::newRow("missing file") << QStringList{"-C", folder.filePath("nothing.qdx")} << false;
    QTest::newRow("empty name") << QStringList{"-C", ""} << false;
    QTest::newRow("overlong name") << QStringList{"-C", QString(5000, 'x') + ".qdx"} << false;
    QTest::newRow("control characters") << QStringList{"-C", "a\nb\tc\x7f.qdx"} << false;
}

// A dataset that opens shows its model; one that does not gives the usual box.
void tst_ViewerViews::commandLineOpens()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, shown);
    if (arguments.last() == "http") {
        REQUIRE_HTTP_FIXTURE(http);
        const QString served = HttpFixture::privateName("shell_gl", "command-line");
        QVERIFY(QDir().mkpath(http.localPath(served)));
        QString error;
        const QString index = ShellDatasets::writePlyDataset(http.localPath(served), error);
        QVERIFY2(!index.isEmpty(), qPrintable(error));
        arguments.last() = http.url(served + '/' + QFileInfo(index).fileName());
    }
    ViewerProcess viewer;
    QVERIFY(viewer.start(arguments, folder.path()));
    if (shown)
        QVERIFY(pollUntil(showsTheModel, drawMs));
    else
        QVERIFY(pollUntil([] { return ViewerProcess::windowNames().contains("Source not found"); }, startMs));
    if (arguments.first() != "-C") {
        QVERIFY(viewer.kill());
        return;
    }
    viewer.send("CLOSE");
    QCOMPARE(viewer.waitForExit(startMs), 0);
}

QByteArray tst_ViewerViews::answer(ViewerProcess &viewer, const QByteArray &command, const QByteArrayList &answers)
{
    const qsizetype from = viewer.output().size();
    viewer.send(command);
    QByteArray found;
    pollUntil(
        [&] {
            for (const QByteArray &line : viewer.output().mid(from).split('\n'))
                for (const QByteArray &start : answers)
                    if (line.startsWith(start)) {
                        found = line;
                        return true;
                    }
            return false;
        },
        startMs);
    return found;
}

QImage tst_ViewerViews::screenshot(ViewerProcess &viewer, const QString &name)
{
    const QString path = folder.filePath(name);
    const QByteArray line = answer(viewer, "SCREENSHOT " + path.toUtf8(), {"Screenshot saved: ", "WARNING!!"});
    if (line != "Screenshot saved: " + QFileInfo(path).absoluteFilePath().toUtf8())
        return {};
    return QImage(path, "PNG").convertToFormat(QImage::Format_RGB32);
}

QImage tst_ViewerViews::restingScreenshot(ViewerProcess &viewer, const QString &name)
{
    QImage last = screenshot(viewer, name);
    QImage now;
    const bool rested = pollUntil(
        [&] {
            QTest::qWait(300);
            now = screenshot(viewer, name);
            if (!now.isNull() && now == last)
                return true;
            last = now;
            return false;
        },
        drawMs);
    return rested ? now : QImage();
}

// The square fills the middle of the view; its photograph, taken from the
// start camera, sees it there and nowhere above it. A camera read, a move and
// that camera set again give back the same frame, pixel for pixel; a camera
// that is not one is refused and nothing moves.
void tst_ViewerViews::hostWorksOnTheView()
{
    ViewerProcess viewer;
    QVERIFY(viewer.start({"-C", plyIndex}));
    QVERIFY(pollUntil(showsTheModel, drawMs));

    const QImage first = restingScreenshot(viewer, "first.png");
    QVERIFY(!first.isNull());
    const QPoint middle(first.width() / 2, first.height() / 2);
    QVERIFY(isModelColour(first.pixel(middle)));
    QCOMPARE(answer(viewer, QStringLiteral("FIND_PHOTOS %1 %2").arg(middle.x()).arg(middle.y()).toUtf8(),
                    {"FOUND_PHOTOS", "WARNING!!"}),
             QByteArray("FOUND_PHOTOS 0"));
    const QByteArray above = "FIND_PHOTOS " + QByteArray::number(middle.x()) + " 10";
    QCOMPARE(answer(viewer, above, {"FOUND_PHOTOS", "WARNING!!"}), QByteArray("FOUND_PHOTOS"));
    QCOMPARE(answer(viewer, "FIND_PHOTOS 10", {"FOUND_PHOTOS", "WARNING!!"}),
             QByteArray("WARNING!! FIND_PHOTOS needs the pixel's x and y in whole numbers: 10"));

    const QByteArray camera = answer(viewer, "GET_CAMERA", {"<KormCamera ", "WARNING!!"});
    QVERIFY2(camera.startsWith("<KormCamera ") && camera.endsWith("/>"), camera.constData());
    QByteArray sheared = camera;
    sheared.replace("RotationMatrix=\"1 ", "RotationMatrix=\"1.5 ");
    QVERIFY(sheared != camera);
    QCOMPARE(answer(viewer, "SET_CAMERA " + sheared, {"WARNING!!"}),
             QByteArray("WARNING!! Camera refused: the camera's RotationMatrix is not a rotation"));
    QCOMPARE(screenshot(viewer, "refused.png"), first);

    QByteArray moved = camera;
    moved.replace("TranslationVector=\"0 0 -5 1\"", "TranslationVector=\"-0.6 0.2 -4 1\"");
    QVERIFY(moved != camera);
    viewer.send("SET_CAMERA " + moved);
    QVERIFY(pollUntil([&] { return answer(viewer, "GET_CAMERA", {"<KormCamera "}) == moved; }, startMs));
    const QImage away = screenshot(viewer, "moved.png");
    QVERIFY(!away.isNull() && away != first);
    viewer.send("SET_CAMERA " + camera);
    QVERIFY(pollUntil([&] { return answer(viewer, "GET_CAMERA", {"<KormCamera "}) == camera; }, startMs));
    QCOMPARE(restingScreenshot(viewer, "back.png"), first);

    QCOMPARE(answer(viewer, "SCREENSHOT " + folder.path().toUtf8(), {"Screenshot saved: ", "WARNING!!"}),
             "WARNING!! Screenshot not saved: " + folder.path().toUtf8() + " is a folder");
    viewer.send("CLOSE");
    QCOMPARE(viewer.waitForExit(startMs), 0);
}

TORVEX_REGISTER_TEST(tst_ViewerViews);

#include "tst_ViewerViews.moc"
