#pragma once
// The viewer's top-level window: the GL view above a row of controls, the
// recent files, its own geometry in the options, and the host's commands.
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class MainWindow;
}
class GLWidget;
class scene_renderer;
class NetOpenDialog;
class OptionsDialog;
class QMessageBox;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // "-C" as argv[1] turns the standard-input command channel on; the next
    // argument, if any, names a dataset (path or URL) to open.
    MainWindow(int argc, char **argv, QWidget *parent = nullptr);
    ~MainWindow() override;

    GLWidget *view() const { return glWidget; }
    OptionsDialog *options() const { return optionsWindow.get(); }
    NetOpenDialog *netOpen() const { return netDialog; }

    // Puts `name` first in the recent files, once, within the options' limit.
    static void addRecentFile(const QString &name);

    // Where a dialog of size `dialog` goes to be centred over `window`.
    static QRect centredOver(const QRect &window, const QSize &dialog);

public slots:
    void open(QString filename);
    void close();
    void reload_images(QString current_id);
    void go_to_geo_position(QString lon_lat);
    void minimize_application();
    void maximize_application();
    void restore_application();
    void read_message(QString msg);
    // Ctrl+C: the view's camera to the clipboard as one line of text.
    void copyCamera();
    // Ctrl+V: to the camera on the clipboard; a warning box when it is not one.
    void pasteCamera();
    // F12: the frame into a new file in the pictures folder.
    void saveScreenshot();

protected slots:
    void openNET();
    void showOptions();
    void showMessage(QString title, QString body);

private slots:
    void on_OpenFile_clicked();
    void on_OpenNet_clicked();
    void on_Close_clicked();
    void on_Thumbs_clicked();
    void on_Fullscreen_clicked();
    void on_Near_clicked();
    void on_Options_clicked();
    void on_timeFilter_valueChanged(int value);

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createOptionsWindow();
    void createNetDialog();
    void createShortcuts();
    // Opens `dataset` once the view has drawn its first frame, unless another
    // one is named before.
    void openWhenShown(const QString &dataset);

    // Host commands that answer on standard output.
    void printCamera();
    void setCameraCommand(const QString &line);
    void findPhotosCommand(const QStringList &arguments);
    void screenshotCommand(const QString &path);
    void printFoundPhotos(const std::vector<int> &ids);
    // What the host commands and the keys share; false with the reason.
    bool setCamera(const QString &line, QString &reason);
    bool writeScreenshot(const QString &path, QString &reason);

    // The buttons below the view, each as wide as its text needs.
    void fitButtons();
    void placeWindow();
    void showCentred(QWidget *dialog);
    // Shows the options window centred over this one, or hides it.
    void toggleOptions();
    // The key F and the Fullscreen button.
    void toggleFullScreen();

    std::unique_ptr<Ui::MainWindow> ui;
    // A top-level window of its own, so owned here rather than by a parent.
    std::unique_ptr<OptionsDialog> optionsWindow;
    NetOpenDialog *netDialog = nullptr;
    // The viewer's one scene, which the view draws.
    scene_renderer &scene;
    GLWidget *glWidget = nullptr;
    bool commandChannel = false;
    // The dataset to open once the view has drawn its first frame.
    std::optional<QString> pendingDataset;
    // The warning box on the screen, if any: later errors take it over.
    QPointer<QMessageBox> warningBox;
    // The box left from before the load under way, which its success closes.
    QPointer<QMessageBox> earlierFailure;
    // What the window was before it went full screen.
    Qt::WindowStates windowedState;
    QRect windowedGeometry;
};
