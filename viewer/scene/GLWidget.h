#pragma once
// The OpenGL view of the main window: shows the splash until a dataset has
// loaded, then the frame of the scene renderer with the information text, and
// hands the user's input to the scene renderer while a dataset is shown.
#include "FramePacer.h"

#include <korm/Shot.h>

#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLWidget>
#include <QString>

#include <optional>
#include <vector>

class scene_renderer;

class GLWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    // `scene` draws the view and takes its input; it outlives the widget.
    explicit GLWidget(scene_renderer &scene);
    ~GLWidget() override;

    void open(const QString &path);
    void reloadImages();
    void goToId(int id);
    void goToPosition(const QString &text);

    bool isRendering() const { return rendering; }

    // While a dataset is shown, and otherwise nothing or none:
    // the camera of the view;
    std::optional<korm::Shotf> camera() const;
    // moving the view to a camera as to a photograph;
    bool goToCamera(const korm::Shotf &camera);
    // the photographs that see the model at (x, y) of the view (y from the
    // top) in a frame drawn now, best first (see scene_renderer::findPhotos);
    std::vector<int> findPhotos(int x, int y);
    // the frame as shown, drawn now.
    QImage frame();

    // Height of the splash picture in a view of the given size; its width is
    // splashAspect times that.
    static int splashHeight(int width, int height);
    static constexpr float splashAspect = 0.9015625f;
    // Baseline of information line `line` (0 first) in a view `width` pixels wide.
    static int infoLineY(int width, int line);

signals:
    void setStatusBar(QString text);
    void error(QString title, QString body);

public slots:
    void setCursorNormal();
    void setCursorVResize();
    void setCursorPreDrag();
    void setCursorDrag();
    void setCursorPointingHand();
    void startRender();
    void stopRender();
    void clear_data();
    void thumbs_clicked();
    void near_img_clicked();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    enum class Redraw { Now, Later };
    // Hands an input event to the scene while a dataset is shown; dropped otherwise.
    template <class Event>
    void forward(void (scene_renderer::*handler)(Event *), Event *event, Redraw redraw);

    void loadSplashTexture();
    void compileQuadList();
    void drawSplash();
    void drawInformationText();
    void reportStatus();

    scene_renderer &scene;
    QElapsedTimer statusTimer;
    FramePacer framePacer{this};
    bool rendering = false;
    unsigned int splashTexture = 0;
    unsigned int quadList = 0;
};
