#pragma once
// What the GL benchmarks share: a view painting a scene renderer as the
// viewer's GL widget does (without the overlays), each frame finished so that
// its GL work is part of its time, and the camera element of a dataset index.
// Includes GLEW, so it comes before any other GL header.
#include <GL/glew.h>

#include <scene/scene_renderer.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QSize>

#include <cstdio>

class BenchSceneView : public QOpenGLWidget {
public:
    BenchSceneView(scene_renderer &renderer, QSize size) : renderer(renderer) { setFixedSize(size); }

    // Shows the view and waits for its context; false (with a message) without a display.
    bool showAndWait()
    {
        show();
        QElapsedTimer timer;
        timer.start();
        while (!isValid() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!isValid())
            std::fprintf(stderr, "no GL view (run under a display)\n");
        return isValid();
    }

protected:
    void initializeGL() override
    {
        glewInit();
        renderer.init(width(), height(), this);
    }
    void resizeGL(int w, int h) override { renderer.resize(w, h); }
    void paintGL() override
    {
        glClearColor(0, 0, 0.2f, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer.updateCamera();
        renderer.drawScene();
        glFinish();
    }

private:
    scene_renderer &renderer;
};

// A camera at (x, y, z) looking along -z, 35 mm, with the principal point in
// the middle of its viewport.
inline QByteArray benchCamera(const char *element, float x, float y, float z, QSize viewport, float pixelSizeMm)
{
    const QByteArray size = QByteArray::number(pixelSizeMm);
    return QByteArray("<") + element + " TranslationVector=\"" + QByteArray::number(-x) + ' ' +
           QByteArray::number(-y) + ' ' + QByteArray::number(-z) +
           " 1\" RotationMatrix=\"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\" FocalMm=\"35\" ViewportPx=\"" +
           QByteArray::number(viewport.width()) + ' ' + QByteArray::number(viewport.height()) + "\" CenterPx=\"" +
           QByteArray::number(viewport.width() / 2) + ' ' + QByteArray::number(viewport.height() / 2) +
           "\" PixelSizeMm=\"" + size + ' ' + size + "\" LensDistortion=\"0 0\"/>";
}
