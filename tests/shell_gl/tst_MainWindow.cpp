// The main window built in the test: its form, its place on the desktop, the
// recent files, the host commands and the warning boxes.
#include "ShellDatasets.h"
#include "TestRegistry.h"

#include <scene/GLWidget.h>
#include <scene/scene_renderer.h>
#include <shell/GlobalOptions.h>
#include <shell/MainWindow.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

namespace {

char program[] = "viewer";
char *noArguments[] = {program, nullptr};

void firstRunGeometry()
{
    GlobalOptions::windowPos = {0, 0};
    GlobalOptions::windowSize = {-1, -1};
    GlobalOptions::windowMaximized = false;
}

// Title and text of every warning box the window shows; each is then answered with OK.
QStringList answerWarnings(MainWindow &window)
{
    QStringList shown;
    for (QMessageBox *box : window.findChildren<QMessageBox *>()) {
        if (!box->isVisible())
            continue;
        shown << box->windowTitle() + ": " + box->text();
        if (!box->isModal() || box->icon() != QMessageBox::Warning || box->standardButtons() != QMessageBox::Ok)
            shown << "not a modal warning with one OK button";
        box->accept();
    }
    return shown;
}

// What is wrong with the row of controls below the view: one widget over
// another or off the window, a button's text cut, the time filter's handle
// under a button at either end of its range, or too short a slider to tell
// its steps apart; empty when nothing is.
QString rowFault(MainWindow &window)
{
    const auto placeOf = [&window](const QWidget *widget) {
        return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    };
    const char *const names[] = {"progressBar", "status_label", "timeFilter", "OpenFile", "OpenNet",
                                 "Thumbs",      "Fullscreen",   "Near",       "Options",  "Close"};
    const int firstButton = 3;
    QList<QRect> places;
    for (const char *name : names) {
        const auto *widget = window.findChild<QWidget *>(name);
        if (!widget)
            return QString("no %1").arg(name);
        places << placeOf(widget);
        if (!window.rect().contains(places.last()))
            return QString("%1 off the window").arg(name);
        const auto *button = qobject_cast<const QPushButton *>(widget);
        if (button && button->width() < button->fontMetrics().horizontalAdvance(button->text()) +
                                             button->style()->pixelMetric(QStyle::PM_ButtonMargin))
            return QString("%1 cut").arg(name);
    }
    for (int i = 0; i < places.size(); ++i)
        for (int j = i + 1; j < places.size(); ++j)
            if (places[i].intersects(places[j]))
                return QString("%1 over %2").arg(names[i], names[j]);

    auto *slider = window.findChild<QSlider *>("timeFilter");
    // Room for the ten steps to be told apart.
    if (slider->width() < 100)
        return QString("time filter %1 wide").arg(slider->width());
    for (int value : {slider->minimum(), slider->maximum()}) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = option.sliderValue = value;
        option.tickPosition = slider->tickPosition();
        option.tickInterval = slider->tickInterval();
        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        const QRect handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        const QRect shown(slider->mapTo(&window, handle.topLeft()), handle.size());
        if (!window.rect().contains(shown))
            return QString("handle at %1 off the window").arg(value);
        for (int i = firstButton; i < places.size(); ++i)
            if (shown.intersects(places[i]))
                return QString("handle at %1 under %2").arg(value).arg(names[i]);
    }
    return {};
}

}

class tst_MainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void form();
    void firstStartIsCentred();
    void storedGeometryIsRestored();
    void viewFillsTheAreaAboveTheControls();
    void controlsFitTheRow_data();
    void controlsFitTheRow();
    void geometryIsRecorded();
    void leavingFullScreenRestoresTheWindow_data();
    void leavingFullScreenRestoresTheWindow();
    void windowStateCommands();
    void recentFiles_data();
    void recentFiles();
    void loadWithoutPathOpensLOAD();
    void oneWarningBoxAtATime();
    void aLoadClosesTheBoxOfAnEarlierFailure();
    void commandLineDatasetOpensOnceShown_data();
    void commandLineDatasetOpensOnceShown();
};

void tst_MainWindow::init()
{
    firstRunGeometry();
    GlobalOptions::recentFiles.clear();
    GlobalOptions::maxRecentFiles = 5;
}

void tst_MainWindow::form()
{
    MainWindow window(1, noArguments);
    QCOMPARE(window.windowTitle(), QString("TORVEX Viewer"));
    QCOMPARE(window.size(), QSize(1024, 768));
    QCOMPARE(window.minimumSize(), QSize(800, 600));
    QVERIFY(!window.windowIcon().isNull());
    const auto *slider = window.findChild<QSlider *>("timeFilter");
    QVERIFY(slider);
    QVERIFY(!slider->isEnabled());
    QCOMPARE(slider->value(), 9);
    QCOMPARE(slider->maximum(), 9);
    const QStringList texts = {"Open Disk", "Open Net", "Thumbs", "Fullscreen", "Near img", "Opt", "Close"};
    QStringList shown;
    for (const char *name : {"OpenFile", "OpenNet", "Thumbs", "Fullscreen", "Near", "Options", "Close"}) {
        const auto *button = window.findChild<QPushButton *>(name);
        QVERIFY2(button, name);
        shown << button->text();
    }
    QCOMPARE(shown, texts);
    QVERIFY(window.findChild<QLabel *>("status_label"));
}

void tst_MainWindow::firstStartIsCentred()
{
    MainWindow window(1, noArguments);
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    QCOMPARE(window.size(), QSize(1024, 768));
    QCOMPARE(window.pos(), QPoint((desktop.width() - 1024) / 2, (desktop.height() - 768) / 2));

    // A maximised window is centred too, whatever its stored place.
    GlobalOptions::windowPos = {30, 40};
    GlobalOptions::windowSize = {900, 650};
    GlobalOptions::windowMaximized = true;
    MainWindow maximised(1, noArguments);
    QCOMPARE(maximised.pos(), window.pos());
}

void tst_MainWindow::storedGeometryIsRestored()
{
    GlobalOptions::windowPos = {30, 40};
    GlobalOptions::windowSize = {900, 650};
    MainWindow window(1, noArguments);
    QCOMPARE(window.pos(), QPoint(30, 40));
    QCOMPARE(window.size(), QSize(900, 650));
}

void tst_MainWindow::viewFillsTheAreaAboveTheControls()
{
    MainWindow window(1, noArguments);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect view(window.view()->mapTo(&window, QPoint(0, 0)), window.view()->size());
    const auto *close = window.findChild<QPushButton *>("Close");
    const QRect button(close->mapTo(&window, QPoint(0, 0)), close->size());
    QCOMPARE(view.topLeft(), QPoint(0, 0));
    QCOMPARE(view.width(), window.width());
    QVERIFY(button.top() > view.bottom());
    QVERIFY2(view.height() >= window.height() - button.height() - 12, qPrintable(QString::number(view.height())));

    // And follows the window when it grows.
    window.resize(1200, 900);
    QTRY_COMPARE(window.view()->width(), 1200);
    QVERIFY(window.view()->height() >= 900 - button.height() - 12);
}

void tst_MainWindow::controlsFitTheRow_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("narrowest window") << 800;
    QTest::newRow("first start") << 1024;
}

// Side by side inside the window, each button showing its whole text, and
// the time filter's handle clear of the buttons at both ends.
void tst_MainWindow::controlsFitTheRow()
{
    QFETCH(int, width);
    MainWindow window(1, noArguments);
    window.resize(width, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.width(), width);
    window.findChild<QSlider *>("timeFilter")->setEnabled(true);
    // Once the layout has settled.
    QTRY_COMPARE(rowFault(window), QString());
}

void tst_MainWindow::geometryIsRecorded()
{
    MainWindow window(1, noArguments);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.move(70, 90);
    window.resize(900, 700);
    QTRY_COMPARE(GlobalOptions::windowSize, QSize(900, 700));
    QTRY_COMPARE(GlobalOptions::windowPos, window.frameGeometry().topLeft());
    QVERIFY(!GlobalOptions::windowMaximized);
}

void tst_MainWindow::leavingFullScreenRestoresTheWindow_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("key F") << true;
    QTest::newRow("Fullscreen") << false;
}

// Back where it was and as large as it was.
void tst_MainWindow::leavingFullScreenRestoresTheWindow()
{
    QFETCH(bool, byKey);
    MainWindow window(1, noArguments);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A window shortcut, which needs the keyboard.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.setGeometry(70, 90, 900, 700);
    QTRY_COMPARE(window.geometry(), QRect(70, 90, 900, 700));
    const auto toggle = [&] {
        if (byKey)
            QTest::keyClick(&window, Qt::Key_F);
        else
            QTest::mouseClick(window.findChild<QPushButton *>("Fullscreen"), Qt::LeftButton);
    };
    toggle();
    QTRY_VERIFY(window.isFullScreen());
    toggle();
    QTRY_VERIFY(!window.isFullScreen());
    QTRY_COMPARE(window.geometry(), QRect(70, 90, 900, 700));
}

void tst_MainWindow::windowStateCommands()
{
    MainWindow window(1, noArguments);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.read_message("MAXIMIZE");
    QTRY_VERIFY(window.isMaximized());
    window.read_message("RESTORE");
    QTRY_VERIFY(!window.isMaximized() && !window.isMinimized());
    window.read_message("MINIMIZE");
    QTRY_VERIFY(window.isMinimized());
    // Words after a command do not matter; case does.
    window.read_message("RESTORE now");
    QTRY_VERIFY(!window.isMinimized());
    window.read_message("maximize");
    QTest::qWait(100);
    QVERIFY(!window.isMaximized());
}

void tst_MainWindow::recentFiles_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("first") << QStringList() << "/a.qdx" << QStringList{"/a.qdx"};
    QTest::newRow("sixth keeps the five newest")
        << QStringList{"5", "4", "3", "2", "1"} << "6" << QStringList{"6", "5", "4", "3", "2"};
    QTest::newRow("known file moves to the front")
        << QStringList{"5", "4", "3", "2", "1"} << "3" << QStringList{"3", "5", "4", "2", "1"};
    QTest::newRow("empty name ignored") << QStringList{"1"} << "" << QStringList{"1"};
}

void tst_MainWindow::recentFiles()
{
    QFETCH(QStringList, before);
    QFETCH(QString, added);
    QFETCH(QStringList, after);
    GlobalOptions::recentFiles = before;
    MainWindow::addRecentFile(added);
    QCOMPARE(GlobalOptions::recentFiles, after);
}

void tst_MainWindow::loadWithoutPathOpensLOAD()
{
    MainWindow window(1, noArguments);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QDir::setCurrent(QDir::tempPath());
    QVERIFY(!QFile::exists("LOAD"));
    window.read_message("LOAD");
    // The box is up, and the command has returned: later commands do not run inside it.
    QCOMPARE(answerWarnings(window), QStringList{"Source not found: The selected source does not exist!\nLOAD"});
    QTRY_COMPARE(window.findChildren<QMessageBox *>().size(), 0);
    // Opening turns the time filter on; the host's commands leave the recent files alone.
    QVERIFY(window.findChild<QSlider *>("timeFilter")->isEnabled());
    QVERIFY(GlobalOptions::recentFiles.isEmpty());
    QVERIFY(!window.view()->isRendering());
}

void tst_MainWindow::oneWarningBoxAtATime()
{
    MainWindow window(1, noArguments);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTemporaryDir folder;
    for (const char *name : {"a.qdx", "b.qdx", "c.qdx"})
        window.read_message("LOAD " + folder.filePath(name));
    emit window.view()->error("Index not read", "the latest error");
    // One box, telling the latest error.
    QCOMPARE(answerWarnings(window), QStringList{"Index not read: the latest error"});
    QTRY_COMPARE(window.findChildren<QMessageBox *>().size(), 0);
    // Once answered, the next error has a box of its own.
    window.read_message("LOAD " + folder.filePath("d.qdx"));
    QCOMPARE(answerWarnings(window),
             QStringList{"Source not found: The selected source does not exist!\n" + folder.filePath("d.qdx")});
}

// The box of a failed load does not stay over a dataset opened after it;
// one that tells of the load under way does, until it is answered.
void tst_MainWindow::aLoadClosesTheBoxOfAnEarlierFailure()
{
    QTemporaryDir folder;
    QString error;
    const QString index = ShellDatasets::writePlyDataset(folder.path(), error);
    QVERIFY2(!index.isEmpty(), qPrintable(error));
    MainWindow window(1, noArguments);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.read_message("LOAD " + folder.filePath("missing.qdx"));
    const QPointer<QMessageBox> failure = window.findChild<QMessageBox *>();
    QVERIFY(failure && failure->isVisible());

    window.read_message("LOAD " + index);
    QTRY_VERIFY_WITH_TIMEOUT(window.view()->isRendering(), 60000);
    QTRY_VERIFY(!failure || !failure->isVisible());
    QCOMPARE(answerWarnings(window), QStringList());

    // A report of this load, shown before it ended, stays.
    const QMetaObject::Connection report = connect(&scene_renderer::instance(), &scene_renderer::stop, &window,
                                                   [&window] { emit window.view()->error("Index read", "a report"); });
    window.read_message("LOAD " + index);
    disconnect(report);
    QTRY_VERIFY_WITH_TIMEOUT(window.view()->isRendering(), 60000);
    QCOMPARE(answerWarnings(window), QStringList{"Index read: a report"});
    window.close();
}

void tst_MainWindow::commandLineDatasetOpensOnceShown_data()
{
    QTest::addColumn<bool>("loadBeforeShown");
    QTest::newRow("the command line's") << false;
    QTest::newRow("replaced by a LOAD before the window shows") << true;
}

// Nothing opens before the view exists; then the dataset named last opens,
// and a missing one named before it is never tried.
void tst_MainWindow::commandLineDatasetOpensOnceShown()
{
    QFETCH(bool, loadBeforeShown);
    QTemporaryDir folder;
    QString error;
    const QString index = ShellDatasets::writePlyDataset(folder.path(), error);
    QVERIFY2(!index.isEmpty(), qPrintable(error));
    QByteArray named = QFile::encodeName(loadBeforeShown ? folder.filePath("missing.qdx") : index);
    char *arguments[] = {program, named.data(), nullptr};
    MainWindow window(2, arguments);
    if (loadBeforeShown)
        window.read_message("LOAD " + index);
    QTest::qWait(100);
    QVERIFY(!window.view()->isRendering());
    QVERIFY(!window.findChild<QSlider *>("timeFilter")->isEnabled());
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.view()->isRendering(), 60000);
    QCOMPARE(answerWarnings(window), QStringList());
    window.close();
}

TORVEX_REGISTER_TEST(tst_MainWindow);

#include "tst_MainWindow.moc"
