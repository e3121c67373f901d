#include "MainWindow.h"

#include "GlobalOptions.h"
#include "HostCommand.h"
#include "NetOpenDialog.h"
#include "OptionsDialog.h"
#include "Screenshot.h"
#include "connection_thread.h"
#include "ui_MainWindow.h"

#include <HttpRequest.h>
#include <korm/CameraLine.h>
#include <scene/GLWidget.h>
#include <scene/scene_renderer.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>

#include <cstring>
#include <utility>

namespace {

// A path is taken from the current folder at start: a later load may change that folder.
QString datasetArgument(const char *argument)
{
    const QString name = QFile::decodeName(argument);
    return name.isEmpty() || tessary::isHttpUrl(name) ? name : QFileInfo(name).absoluteFilePath();
}

// As wide as its text with the style's margins, which is narrower than the
// style's usual least width: the whole row fits in the narrowest window.
void fitToText(QPushButton *button)
{
    const QStyle *style = button->style();
    const int margins =
        2 * (style->pixelMetric(QStyle::PM_ButtonMargin) + style->pixelMetric(QStyle::PM_DefaultFrameWidth));
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + margins);
}

QString cameraRefusal(korm::CameraLineResult result, const QString &attribute)
{
    switch (result) {
    case korm::CameraLineResult::Ok:
        break;
    case korm::CameraLineResult::TooLong:
        return MainWindow::tr("the text is too long to be a camera");
    case korm::CameraLineResult::NotAnElement:
        return MainWindow::tr("the text is not one KormCamera element");
    case korm::CameraLineResult::NotACamera:
        return MainWindow::tr("the element is not a KormCamera");
    case korm::CameraLineResult::MissingAttribute:
        return MainWindow::tr("the camera has no %1").arg(attribute);
    case korm::CameraLineResult::WrongCount:
        return MainWindow::tr("the camera's %1 has the wrong count of numbers").arg(attribute);
    case korm::CameraLineResult::BadNumber:
        return MainWindow::tr("the camera's %1 holds something that is not a number").arg(attribute);
    case korm::CameraLineResult::NotARotation:
        return MainWindow::tr("the camera's %1 is not a rotation").arg(attribute);
    }
    return {};
}

}

MainWindow::MainWindow(int argc, char **argv, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>()), scene(scene_renderer::instance())
{
    ui->setupUi(this);
    fitButtons();
    commandChannel = argc > 1 && std::strcmp(argv[1], "-C") == 0;

    connect(&scene, &scene_renderer::set_progress_bar, ui->progressBar, &QProgressBar::setValue);
    connect(&scene, &scene_renderer::restore_time_filter_slider, ui->timeFilter, &QSlider::setValue);
    // The dataset's colour has been read by then; the user's choice goes over it before the first frame.
    connect(&scene, &scene_renderer::loaded, this, &GlobalOptions::preferChosenBackground);
    connect(&scene, &scene_renderer::loaded, this, [this] {
        if (earlierFailure)
            earlierFailure->close();
    });
    scene.set_time_filter_steps(ui->timeFilter->maximum() + 1);

    glWidget = new GLWidget(scene);
    ui->OpenGLContainer->addWidget(glWidget);
    // The keys are the scene's: the controls below take none (see the form),
    // and the window hands the focus it is given on to the view.
    setFocusProxy(glWidget);
    glWidget->setFocus();
    connect(glWidget, &GLWidget::setStatusBar, ui->status_label, &QLabel::setText);
    connect(glWidget, &GLWidget::error, this, &MainWindow::showMessage);

    createOptionsWindow();
    createNetDialog();
    createShortcuts();
    placeWindow();
    connect(&scene, &scene_renderer::photosFound, this, [this](const std::vector<int> &ids) {
        if (commandChannel)
            printFoundPhotos(ids);
    });
    const int datasetPosition = commandChannel ? 2 : 1;
    if (argc > datasetPosition)
        open(datasetArgument(argv[datasetPosition]));

    connection_thread &thread = connection_thread::instance();
    connect(&thread, &connection_thread::received, this, &MainWindow::read_message);
    if (commandChannel)
        thread.start();
}

MainWindow::~MainWindow() = default;

void MainWindow::createOptionsWindow()
{
    optionsWindow = std::make_unique<OptionsDialog>();
    // Closing the viewer ends the program even while the options are open.
    optionsWindow->setAttribute(Qt::WA_QuitOnClose, false);
    optionsWindow->hide();
    connect(optionsWindow.get(), &OptionsDialog::ramCacheChanged, &scene, &scene_renderer::setRAMcapacity);
    connect(optionsWindow.get(), &OptionsDialog::gpuCacheChanged, &scene, &scene_renderer::setGPUcapacity);
    connect(optionsWindow.get(), &OptionsDialog::backgroundColorChanged, glWidget, qOverload<>(&QWidget::update));
}

void MainWindow::createNetDialog()
{
    netDialog = new NetOpenDialog(this);
    netDialog->hide();
    connect(netDialog, &NetOpenDialog::urlChosen, this, &MainWindow::open);
}

// Window shortcuts: they work whichever control has the focus, the view
// included, which takes every key it is given. A dialog is a window of its
// own, so typing there is never taken for one of them. A held key acts once:
// a switch or a screenshot per press.
void MainWindow::createShortcuts()
{
    const auto add = [this](const QKeySequence &keys, void (MainWindow::*slot)()) {
        auto *action = new QAction(this);
        action->setShortcut(keys);
        action->setAutoRepeat(false);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    add(QKeySequence::Copy, &MainWindow::copyCamera);
    add(QKeySequence::Paste, &MainWindow::pasteCamera);
    add(QKeySequence(Qt::Key_F12), &MainWindow::saveScreenshot);
    add(QKeySequence(Qt::Key_F), &MainWindow::toggleFullScreen);
    add(QKeySequence(Qt::Key_O), &MainWindow::toggleOptions);
}

void MainWindow::openWhenShown(const QString &dataset)
{
    pendingDataset = dataset;
    connect(
        glWidget, &QOpenGLWidget::frameSwapped, this,
        [this] {
            if (pendingDataset)
                open(*std::exchange(pendingDataset, std::nullopt));
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void MainWindow::placeWindow()
{
    if (GlobalOptions::windowMaximized || GlobalOptions::windowPos == QPoint(0, 0) ||
        GlobalOptions::windowSize == QSize(-1, -1)) {
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
    } else {
        move(GlobalOptions::windowPos);
        resize(GlobalOptions::windowSize);
    }
}

void MainWindow::addRecentFile(const QString &name)
{
    if (name.isEmpty())
        return;
    QStringList &recent = GlobalOptions::recentFiles;
    recent.prepend(name);
    recent.removeDuplicates();
    if (recent.size() > GlobalOptions::maxRecentFiles)
        recent.removeLast();
}

QRect MainWindow::centredOver(const QRect &window, const QSize &dialog)
{
    return {window.x() + (window.width() - dialog.width()) / 2, window.y() + (window.height() - dialog.height()) / 2,
            dialog.width(), dialog.height()};
}

// The scene loads into the view's context, which exists once the window has
// been shown: a dataset named before (on the command line) waits for the
// view's first frame, unless another one is opened first.
void MainWindow::open(QString filename)
{
    if (!glWidget->isValid()) {
        openWhenShown(filename);
        return;
    }
    pendingDataset.reset();
    earlierFailure = warningBox;
    ui->timeFilter->setEnabled(true);
    glWidget->open(filename);
}

void MainWindow::close()
{
    glWidget->clear_data();
    glWidget->close();
    QMainWindow::close();
}

void MainWindow::reload_images(QString current_id)
{
    connection_thread::writeLine("Reloading images!");
    earlierFailure = warningBox;
    glWidget->reloadImages();
    bool isNumber = false;
    const int id = current_id.toInt(&isNumber);
    if (isNumber && id >= 0)
        glWidget->goToId(id);
}

void MainWindow::go_to_geo_position(QString lon_lat)
{
    connection_thread::writeLine("Halcyra framework command - go to long lat: " + lon_lat.toUtf8());
    glWidget->goToPosition(lon_lat);
}

void MainWindow::minimize_application() { showMinimized(); }

void MainWindow::maximize_application() { showMaximized(); }

void MainWindow::restore_application()
{
    showMaximized();
    showNormal();
}

void MainWindow::read_message(QString msg)
{
    if (msg.isEmpty())
        return;
    const HostCommand line = HostCommand::parse(msg);
    if (line.command == QLatin1String("LOAD"))
        open(line.path);
    else if (line.command == QLatin1String("CLOSE"))
        close();
    else if (line.command == QLatin1String("RELOAD_IMAGES"))
        reload_images(line.argument);
    else if (line.command == QLatin1String("GO_TO_GEO_POSITION"))
        go_to_geo_position(line.rest);
    else if (line.command == QLatin1String("MINIMIZE"))
        minimize_application();
    else if (line.command == QLatin1String("MAXIMIZE"))
        maximize_application();
    else if (line.command == QLatin1String("RESTORE"))
        restore_application();
    else if (line.command == QLatin1String("GET_CAMERA"))
        printCamera();
    else if (line.command == QLatin1String("SET_CAMERA"))
        setCameraCommand(line.rest);
    else if (line.command == QLatin1String("FIND_PHOTOS"))
        findPhotosCommand(line.arguments);
    else if (line.command == QLatin1String("SCREENSHOT"))
        screenshotCommand(line.arguments.value(0));
    else
        connection_thread::writeLine("WARNING!! Unknown Command: " + line.command.toUtf8());
}

void MainWindow::printCamera()
{
    if (const std::optional<korm::Shotf> camera = glWidget->camera())
        connection_thread::writeLine(korm::writeCameraLine(*camera).toUtf8());
    else
        connection_thread::writeLine("WARNING!! No camera: no dataset is shown");
}

void MainWindow::setCameraCommand(const QString &line)
{
    QString reason;
    if (!setCamera(line, reason))
        connection_thread::writeLine("WARNING!! Camera refused: " + reason.toUtf8());
}

// Two whole numbers: the pixel of the view, y from the top.
void MainWindow::findPhotosCommand(const QStringList &arguments)
{
    bool xRead = false, yRead = false;
    const int x = arguments.value(0).toInt(&xRead), y = arguments.value(1).toInt(&yRead);
    if (!xRead || !yRead) {
        connection_thread::writeLine("WARNING!! FIND_PHOTOS needs the pixel's x and y in whole numbers: " +
                                     arguments.join(u' ').toUtf8());
        return;
    }
    printFoundPhotos(glWidget->findPhotos(x, y));
}

void MainWindow::screenshotCommand(const QString &path)
{
    QString reason;
    if (writeScreenshot(path, reason))
        connection_thread::writeLine("Screenshot saved: " + QFileInfo(path).absoluteFilePath().toUtf8());
    else
        connection_thread::writeLine("WARNING!! Screenshot not saved: " + reason.toUtf8());
}

bool MainWindow::setCamera(const QString &line, QString &reason)
{
    korm::Shotf camera;
    QString attribute;
    const korm::CameraLineResult read = korm::readCameraLine(line, camera, &attribute);
    if (read != korm::CameraLineResult::Ok) {
        reason = cameraRefusal(read, attribute);
        return false;
    }
    if (!glWidget->goToCamera(camera)) {
        reason = tr("no dataset is shown");
        return false;
    }
    return true;
}

void MainWindow::copyCamera()
{
    if (const std::optional<korm::Shotf> camera = glWidget->camera())
        QGuiApplication::clipboard()->setText(korm::writeCameraLine(*camera));
}

void MainWindow::pasteCamera()
{
    QString reason;
    if (!setCamera(QGuiApplication::clipboard()->text(), reason))
        showMessage(tr("Camera refused"), tr("The clipboard holds no camera to go to: %1.").arg(reason));
}

bool MainWindow::writeScreenshot(const QString &path, QString &reason)
{
    // A name that is refused costs no frame.
    reason = Screenshot::refusal(path);
    if (!reason.isEmpty())
        return false;
    const QImage frame = glWidget->frame();
    if (frame.isNull()) {
        reason = tr("no dataset is shown");
        return false;
    }
    return Screenshot::save(frame, path, reason);
}

void MainWindow::saveScreenshot()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    const QString path = Screenshot::freshName(folder, QDateTime::currentDateTime());
    QString reason;
    if (!writeScreenshot(path, reason)) {
        showMessage(tr("Screenshot not saved"), reason);
        return;
    }
    ui->status_label->setText(tr("Saved %1").arg(path));
    if (commandChannel)
        connection_thread::writeLine("Screenshot saved: " + path.toUtf8());
}

void MainWindow::printFoundPhotos(const std::vector<int> &ids)
{
    QByteArray line = "FOUND_PHOTOS";
    for (int id : ids)
        line += ' ' + QByteArray::number(id);
    connection_thread::writeLine(line);
}

void MainWindow::showCentred(QWidget *dialog)
{
    dialog->setGeometry(centredOver(QRect(pos(), size()), dialog->size()));
    dialog->show();
}

void MainWindow::toggleOptions()
{
    if (optionsWindow->isHidden())
        showOptions();
    else
        optionsWindow->hide();
}

void MainWindow::openNET() { showCentred(netDialog); }

void MainWindow::showOptions() { showCentred(optionsWindow.get()); }

// Modal for the user, but it returns at once: a box that waited here would
// run the host's later commands inside the load that reported the error, which
// then carried on over the dataset they had opened. One box at a time: a later
// error replaces the text of the one shown, so a run of failed loads leaves one
// box to answer, telling the latest.
void MainWindow::showMessage(QString title, QString body)
{
    // The box tells of the load under way now, which may still succeed.
    earlierFailure.clear();
    if (warningBox && warningBox->isVisible()) {
        warningBox->setWindowTitle(title);
        warningBox->setText(body);
        return;
    }
    warningBox = new QMessageBox(QMessageBox::Warning, title, body, QMessageBox::Ok, this);
    warningBox->setAttribute(Qt::WA_DeleteOnClose);
    warningBox->setWindowModality(Qt::ApplicationModal);
    warningBox->show();
}

void MainWindow::on_OpenFile_clicked()
{
    const QStringList &recent = GlobalOptions::recentFiles;
    const QString start = !recent.isEmpty() && QFileInfo::exists(recent.first()) ? recent.first() : QString();
    const QString name =
        QFileDialog::getOpenFileName(this, tr("Open file"), start, tr("TORVEX index file (*.qdx)"));
    if (name.isEmpty())
        return;
    addRecentFile(name);
    open(name);
}

void MainWindow::on_OpenNet_clicked() { openNET(); }

void MainWindow::on_Close_clicked() { close(); }

void MainWindow::on_Thumbs_clicked() { glWidget->thumbs_clicked(); }

void MainWindow::on_Fullscreen_clicked() { toggleFullScreen(); }

void MainWindow::on_Near_clicked() { glWidget->near_img_clicked(); }

void MainWindow::on_Options_clicked() { toggleOptions(); }

void MainWindow::on_timeFilter_valueChanged(int value) { scene.setTimeFilterPosition(value); }

// Back from full screen the window is where and as large as it was before,
// maximised again if it was.
void MainWindow::toggleFullScreen()
{
    if (!isFullScreen()) {
        windowedState = windowState();
        windowedGeometry = geometry();
        showFullScreen();
        return;
    }
    setWindowState(windowedState);
    if (!(windowedState & Qt::WindowMaximized))
        setGeometry(windowedGeometry);
}

void MainWindow::moveEvent(QMoveEvent *)
{
    GlobalOptions::windowPos = frameGeometry().topLeft();
    GlobalOptions::windowMaximized = isMaximized();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    GlobalOptions::windowSize = event->size();
    GlobalOptions::windowMaximized = isMaximized();
}

void MainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        fitButtons();
    }
}

void MainWindow::fitButtons()
{
    for (QPushButton *button : {ui->OpenFile, ui->OpenNet, ui->Thumbs, ui->Fullscreen, ui->Near, ui->Options, ui->Close})
        fitToText(button);
}
