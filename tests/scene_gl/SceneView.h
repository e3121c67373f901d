#pragma once
// A GL view of known size that paints a scene renderer the way the viewer's GL
// widget does: clear colour and depth, update the camera, draw the scene.
// Includes GLEW, so it comes before any other GL header.
#include <GL/glew.h>

#include <scene/scene_renderer.h>

#include <QColor>
#include <QImage>
#include <QOpenGLWidget>

class SceneView : public QOpenGLWidget {
public:
    static constexpr int width = 160;
    static constexpr int height = 120;
    static inline const QColor background{0, 0, 51};

    explicit SceneView(scene_renderer &renderer) : renderer(renderer) { setFixedSize(width, height); }

    // Paints one frame and reads it back, top row first.
    QImage frame() { return grabFramebuffer(); }

protected:
    void initializeGL() override
    {
        glewInit();
        renderer.init(QOpenGLWidget::width(), QOpenGLWidget::height(), this);
    }
    void resizeGL(int w, int h) override { renderer.resize(w, h); }
    void paintGL() override
    {
        glClearColor(GLclampf(background.redF()), GLclampf(background.greenF()), GLclampf(background.blueF()), 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer.updateCamera();
        renderer.drawScene();
    }

private:
    scene_renderer &renderer;
};
