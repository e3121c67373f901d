// The main window's options window and network dialog, driven through its
// buttons and keys: where they show, the budgets reaching the photo caches,
// the background colour reaching the view, and a dataset opened by its
// https:// address from the network dialog.
#include "ModalAnswer.h"
#include "ShellDatasets.h"
#include "TestRegistry.h"

#include <HttpFixture.h>

#include <models/Model3D.h>
#include <photos/collection/ImageCollectionRenderer.h>
#include <photos/images/ImageToken.h>
#include <photos/overlays/minimap.h>
#include <photos/cache/PCController.h>
#include <scene/GLWidget.h>
#include <scene/scene_renderer.h>
#include <shell/GlobalOptions.h>
#include <shell/MainWindow.h>
#include <shell/NetOpenDialog.h>
#include <shell/OptionsDialog.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

constexpr quint64 gibibyte = quint64(1) << 30;
constexpr int loadMs = 60000;

char program[] = "viewer";
char *noArguments[] = {program, nullptr};

void click(QWidget *parent, const char *button)
{
    auto *widget = parent->findChild<QPushButton *>(button);
    if (!widget)
        qFatal("no button %s", button);
    QTest::mouseClick(widget, Qt::LeftButton);
}

void type(QSpinBox *box, int value)
{
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
}

QRect centredOver(const MainWindow &window, const QWidget &dialog)
{
    return MainWindow::centredOver(QRect(window.pos(), window.size()), dialog.size());
}

bool sameColour(QRgb pixel, const QColor &colour, int tolerance = 2)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
           && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// True once the view shows the dataset and asks for no further frame.
bool rests(GLWidget *view)
{
    const QDeadlineTimer deadline(loadMs);
    while (!view->isRendering()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    view->grabFramebuffer();
    scene_renderer &scene = scene_renderer::instance();
    while (scene.needsRepaint() || scene.refinePending()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

}

class tst_MainWindowDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void optionsToggle_data();
    void optionsToggle();
    void windowKeysAfterAClickOnTheView();
    void keysReachTheSceneWhateverWasClicked();
    void openNetShowsTheDialog();
    void budgetsReachThePhotoCaches();
    void backgroundColourReachesTheView();
    void httpsDatasetFromTheNetworkDialog_data();
    void httpsDatasetFromTheNetworkDialog();

private:
    void loadLocalDataset();

    QTemporaryDir m_folder;
    QString m_index;
    HttpFixture m_http;
    std::unique_ptr<MainWindow> m_window;
};

void tst_MainWindowDialogs::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QString error;
    // A folder with a blank in its name, as a host's LOAD may name.
    const QString folder = m_folder.filePath(QStringLiteral("Survey 2024"));
    QVERIFY(QDir().mkpath(folder));
    m_index = ShellDatasets::writePlyDataset(folder, error);
    QVERIFY2(!m_index.isEmpty(), qPrintable(error));
    if (m_http.isConfigured())
        QVERIFY(m_http.trustCertificate());
    QSettings().remove(QStringLiteral("netopen/history"));
}

void tst_MainWindowDialogs::init()
{
    GlobalOptions::windowPos = {0, 0};
    GlobalOptions::windowSize = {-1, -1};
    GlobalOptions::windowMaximized = false;
    GlobalOptions::ramUsageMB = 1024;
    GlobalOptions::gpuUsageMB = 256;
    m_window = std::make_unique<MainWindow>(1, noArguments);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // O and F are window shortcuts: the window must have the keyboard.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void tst_MainWindowDialogs::cleanup()
{
    GlobalOptions::chosenBackgroundColor.reset();
    if (m_window)
        m_window->read_message(QStringLiteral("CLOSE"));
    m_window.reset();
}

void tst_MainWindowDialogs::cleanupTestCase()
{
    QSettings().remove(QStringLiteral("netopen/history"));
}

void tst_MainWindowDialogs::loadLocalDataset()
{
    m_window->read_message(QStringLiteral("LOAD ") + m_index);
    QVERIFY(rests(m_window->view()));
}

void tst_MainWindowDialogs::optionsToggle_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Opt") << false;
    QTest::newRow("key O") << true;
}

void tst_MainWindowDialogs::optionsToggle()
{
    QFETCH(bool, byKey);
    OptionsDialog *options = m_window->options();
    QVERIFY(options);
    // A window of its own, which does not keep the program running once the viewer closes.
    QVERIFY(options->isWindow());
    QVERIFY(!options->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(options->isHidden());
    m_window->move(40, 60);
    const auto toggle = [&] {
        if (byKey)
            QTest::keyClick(m_window.get(), Qt::Key_O);
        else
            click(m_window.get(), "Options");
    };
    toggle();
    QVERIFY(options->isVisible());
    QTRY_COMPARE(options->geometry(), centredOver(*m_window, *options));
    toggle();
    QVERIFY(options->isHidden());
}

// A click gives the view the keys, which it keeps for the scene, but O and F
// stay the window's; in the dialogs they are letters as ever.
void tst_MainWindowDialogs::windowKeysAfterAClickOnTheView()
{
    loadLocalDataset();
    GLWidget *view = m_window->view();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->rect().center());
    QVERIFY(view->hasFocus());
    const minimap &map = *scene_renderer::instance().overlays().minimapWidget();
    QVERIFY(map.isVisible());
    QTest::keyClick(view, Qt::Key_M);
    QVERIFY(!map.isVisible());

    OptionsDialog *options = m_window->options();
    QTest::keyClick(view, Qt::Key_O);
    QVERIFY(options->isVisible());
    QTest::keyClick(view, Qt::Key_O);
    QVERIFY(options->isHidden());
    QTest::keyClick(view, Qt::Key_F);
    QTRY_VERIFY(m_window->isFullScreen());
    QTest::keyClick(view, Qt::Key_F);
    QTRY_VERIFY(!m_window->isFullScreen());
    QVERIFY(view->hasFocus());

    click(m_window.get(), "OpenNet");
    NetOpenDialog *dialog = m_window->netOpen();
    QLineEdit *address = dialog->findChild<QComboBox *>("m_path")->lineEdit();
    address->clear();
    QTest::keyClicks(address, QStringLiteral("of"));
    QCOMPARE(address->text(), QStringLiteral("of"));
    click(dialog, "m_cancel");
    QTest::keyClick(view, Qt::Key_O);
    QVERIFY(options->isVisible());
    options->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(options));
    auto *ram = options->findChild<QSpinBox *>("edit_ram");
    for (Qt::Key key : {Qt::Key_O, Qt::Key_F})
        QTest::keyClick(ram, key);
    QVERIFY(options->isVisible());
    QVERIFY(!m_window->isFullScreen());
}

// The buttons and the time filter take no keys from the view: on a fresh
// start, after a button and after a drag of the slider, the keys typed into
// the window are the scene's. Keys go to the window as the system delivers
// them, to whichever widget has the focus.
void tst_MainWindowDialogs::keysReachTheSceneWhateverWasClicked()
{
    loadLocalDataset();
    GLWidget *view = m_window->view();
    QWindow *window = m_window->windowHandle();
    const scene_renderer &scene = scene_renderer::instance();
    QTest::mouseMove(view, view->rect().center());
    QCOMPARE(QApplication::focusWidget(), view);
    bool fileDialog = false;
    {
        // Were a button pressed, its dialog would wait here: answer it rather than hang.
        ModalAnswer refuse(QFileDialog::staticMetaObject, [&](QWidget *dialog) {
            fileDialog = true;
            static_cast<QDialog *>(dialog)->reject();
        });
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Space})
            QTest::keyClick(window, key);
    }
    QVERIFY(!fileDialog);
    QVERIFY(m_window->netOpen()->isHidden());
    QCOMPARE(QApplication::focusWidget(), view);

    const bool thumbnails = scene.showThumbnails();
    click(m_window.get(), "Thumbs");
    QCOMPARE(scene.showThumbnails(), !thumbnails);
    QTest::keyClick(window, Qt::Key_T);
    QCOMPARE(scene.showThumbnails(), thumbnails);

    // The handle starts at the right end; dragged to the middle.
    auto *slider = m_window->findChild<QSlider *>("timeFilter");
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 4, y));
    QTest::mouseMove(slider, QPoint(slider->width() / 2, y));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 2, y));
    QVERIFY2(slider->value() < slider->maximum(), qPrintable(QString::number(slider->value())));
    const bool filtered = scene.timeFilterActive();
    QTest::keyClick(window, Qt::Key_F7);
    QCOMPARE(scene.timeFilterActive(), !filtered);
    QCOMPARE(QApplication::focusWidget(), view);
}

void tst_MainWindowDialogs::openNetShowsTheDialog()
{
    NetOpenDialog *dialog = m_window->netOpen();
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), m_window.get());
    QVERIFY(dialog->isHidden());
    m_window->move(40, 60);
    click(m_window.get(), "OpenNet");
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QTRY_COMPARE(dialog->geometry(), centredOver(*m_window, *dialog));
    click(dialog, "m_cancel");
    QVERIFY(dialog->isHidden());
    QVERIFY(!m_window->view()->isRendering());
}

// The top of each spin box is more bytes than 32 bits count; each cache gets
// half of its budget, from the window as from the options at the next load.
void tst_MainWindowDialogs::budgetsReachThePhotoCaches()
{
    loadLocalDataset();
    const PCController *caches = scene_renderer::instance().photos().cacheController();
    QVERIFY(caches);
    QCOMPARE(caches->ramCapacity(), gibibyte / 2);
    QCOMPARE(caches->gpuCapacity(), gibibyte / 8);

    click(m_window.get(), "Options");
    OptionsDialog *options = m_window->options();
    type(options->findChild<QSpinBox *>("edit_ram"), 4096);
    type(options->findChild<QSpinBox *>("edit_gpu"), 2048);
    click(options, "button_apply");
    QCOMPARE(GlobalOptions::ramUsageMB, 4096);
    QCOMPARE(GlobalOptions::gpuUsageMB, 2048);
    QCOMPARE(caches->ramCapacity(), 2 * gibibyte);
    QCOMPARE(caches->gpuCapacity(), gibibyte);

    m_window->read_message(QStringLiteral("RELOAD_IMAGES"));
    QVERIFY(rests(m_window->view()));
    const PCController *reloaded = scene_renderer::instance().photos().cacheController();
    QVERIFY(reloaded);
    QCOMPARE(reloaded->ramCapacity(), 2 * gibibyte);
    QCOMPARE(reloaded->gpuCapacity(), gibibyte);
}

void tst_MainWindowDialogs::backgroundColourReachesTheView()
{
    loadLocalDataset();
    GLWidget *view = m_window->view();
    QVERIFY(sameColour(view->grabFramebuffer().pixel(view->width() / 2, 2), ShellDatasets::background));

    click(m_window.get(), "Options");
    OptionsDialog *options = m_window->options();
    const QColor chosen(30, 160, 90);
    ModalAnswer answer(QColorDialog::staticMetaObject, [&](QWidget *dialog) {
        auto *colours = static_cast<QColorDialog *>(dialog);
        colours->setCurrentColor(chosen);
        colours->accept();
    });
    click(options, "m_bgcolor");
    QVERIFY(answer.answered());
    QSignalSpy frames(view, &QOpenGLWidget::frameSwapped);
    click(options, "button_apply");
    // The view draws a frame by itself, cleared with the new colour.
    QVERIFY(frames.wait());
    QVERIFY(sameColour(view->grabFramebuffer().pixel(view->width() / 2, 2), chosen));

    // The user's choice wins over the dataset's colour at the next load.
    loadLocalDataset();
    QVERIFY(sameColour(view->grabFramebuffer().pixel(view->width() / 2, 2), chosen));
}

void tst_MainWindowDialogs::httpsDatasetFromTheNetworkDialog_data()
{
    QTest::addColumn<bool>("tessary");
    QTest::newRow("polygon model") << false;
    QTest::newRow("Tessary model") << true;
}

// The index, its model and its photograph all come over TLS from the
// addresses the index gives relative to itself.
void tst_MainWindowDialogs::httpsDatasetFromTheNetworkDialog()
{
    REQUIRE_HTTP_FIXTURE(m_http);
    QFETCH(bool, tessary);
    const QString folder = HttpFixture::privateName("shell_gl", tessary ? "tessary" : "ply");
    QVERIFY(QDir().mkpath(m_http.localPath(folder)));
    QString error;
    const QString index = tessary ? ShellDatasets::writeTessaryDataset(m_http.localPath(folder), error)
                                  : ShellDatasets::writePlyDataset(m_http.localPath(folder), error);
    QVERIFY2(!index.isEmpty(), qPrintable(error));
    const QString url = m_http.secureUrl(folder + '/' + QFileInfo(index).fileName());

    click(m_window.get(), "OpenNet");
    NetOpenDialog *dialog = m_window->netOpen();
    QLineEdit *address = dialog->findChild<QComboBox *>("m_path")->lineEdit();
    address->selectAll();
    QTest::keyClicks(address, url);
    click(dialog, "m_ok");
    QCOMPARE(QSettings().value(QStringLiteral("netopen/history")).toList().value(0).toString(), url);

    GLWidget *view = m_window->view();
    QVERIFY2(rests(view), "the dataset did not open");
    const scene_renderer &scene = scene_renderer::instance();
    QVERIFY(scene.modelLoaded());
    QVERIFY(scene.model()->radius() > 0);
    const ImageCollectionRenderer *photos = scene.photos().activeRenderer();
    QVERIFY(photos);
    QCOMPARE(photos->photoCount(), 1);
    QVERIFY(photos->imageToken(0)->isOnGpu());
    QVERIFY(photos->imageToken(0)->source().startsWith(m_http.secureUrl(folder)));
    const QImage frame = view->grabFramebuffer();
    QVERIFY(sameColour(frame.pixel(frame.width() / 2, frame.height() / 2), ShellDatasets::modelColour, 12));
}

TORVEX_REGISTER_TEST(tst_MainWindowDialogs);
#include "tst_MainWindowDialogs.moc"
