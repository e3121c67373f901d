// The main window's view kept and shared: SCREENSHOT and F12 write the frame
// the view shows, Ctrl+C copies its camera as a line of text and Ctrl+V goes
// to the camera pasted, or refuses text that is not one.
#include "ShellDatasets.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <korm/CameraLine.h>
#include <scene/GLWidget.h>
#include <scene/scene_renderer.h>
#include <scene/touch_camera_controller.h>
#include <shell/GlobalOptions.h>
#include <shell/MainWindow.h>

#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int loadMs = 60000;

char program[] = "viewer";
char *noArguments[] = {program, nullptr};

// The frame once the view shows the dataset and asks for no further one;
// null when that takes too long.
QImage restingFrame(GLWidget *view)
{
    const QDeadlineTimer deadline(loadMs);
    while (!view->isRendering() || scene_renderer::instance().needsRepaint()) {
        if (deadline.hasExpired())
            return {};
        view->grabFramebuffer();
        QTest::qWait(10);
    }
    return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

korm::Shotf viewCamera() { return scene_renderer::instance().navigator().cameraController()->current(); }

}

class tst_MainWindowViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QString error;
        index = ShellDatasets::writePlyDataset(folder.path(), error);
        QVERIFY2(!index.isEmpty(), qPrintable(error));
    }

    void init()
    {
        GlobalOptions::windowPos = {0, 0};
        GlobalOptions::windowSize = {-1, -1};
        GlobalOptions::windowMaximized = false;
        window = std::make_unique<MainWindow>(1, noArguments);
        window->show();
        // The keys are window shortcuts: the window must have the keyboard.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->read_message("LOAD " + index);
        QVERIFY(!restingFrame(window->view()).isNull());
    }

    void cleanup()
    {
        window->read_message("CLOSE");
        window.reset();
    }

    void screenshotIsTheFrame()
    {
        const QString path = folder.filePath("frame.png");
        window->read_message("SCREENSHOT " + path);
        const QImage saved(path, "PNG");
        QVERIFY(!saved.isNull());
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), restingFrame(window->view()));
    }

    // F12 in a window without a command channel: a new file in the pictures
    // folder, named on the status line.
    void f12SavesANewPicture()
    {
        QTemporaryDir home;
        const QByteArray realHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", realHome); });
        const QDir pictures(home.filePath("Pictures"));
        QTest::keyClick(window.get(), Qt::Key_F12);
        const QStringList saved = pictures.entryList({"TORVEX-*.png"}, QDir::Files);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(window->findChild<QLabel *>("status_label")->text(), "Saved " + pictures.filePath(saved.front()));
        QCOMPARE(QImage(pictures.filePath(saved.front()), "PNG").convertToFormat(QImage::Format_RGB32),
                 restingFrame(window->view()));
        QTest::keyClick(window.get(), Qt::Key_F12);
        QCOMPARE(pictures.entryList({"TORVEX-*.png"}, QDir::Files).size(), 2);
    }

    // Copied, moved elsewhere, pasted back: the same camera, to the last bit.
    void copyAndPasteTheCamera()
    {
        const korm::Shotf start = viewCamera();
        QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, korm::writeCameraLine(start));

        korm::Shotf moved = start;
        moved.viewpoint = moved.viewpoint + korm::Point3f(0.4f, -0.3f, 1.5f);
        QGuiApplication::clipboard()->setText(korm::writeCameraLine(moved));
        QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(!restingFrame(window->view()).isNull());
        QVERIFY(viewCamera() == moved);

        QGuiApplication::clipboard()->setText(copied);
        QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(!restingFrame(window->view()).isNull());
        QVERIFY(viewCamera() == start);
    }

    // Text that is not a camera: one warning box saying why, and the view stays.
    void pasteRefusesWhatIsNotACamera()
    {
        const korm::Shotf start = viewCamera();
        QGuiApplication::clipboard()->setText("the view from the tower");
        QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
        QStringList shown;
        for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
            shown << box->windowTitle() + ": " + box->text();
            box->accept();
        }
        QCOMPARE(shown, QStringList{"Camera refused: The clipboard holds no camera to go to: the text is not one "
                                    "KormCamera element."});
        QVERIFY(!restingFrame(window->view()).isNull());
        QVERIFY(viewCamera() == start);
    }

private:
    QTemporaryDir folder;
    QString index;
    std::unique_ptr<MainWindow> window;
};

TORVEX_REGISTER_TEST(tst_MainWindowViews);

#include "tst_MainWindowViews.moc"
