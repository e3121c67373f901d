/*
 * Draws either a splash picture or the frame of a scene renderer, and passes input on to that
 * renderer. The rendering flag decides which: the renderer's loaded and stop signals switch it on
 * and off, paintGL branches on it, and forward drops events while it is off. Redraws come from
 * Qt's update and repaint after input or commands, and from the frame pacer when pictures arrive
 * or a frame leaves the scene wanting another. initializeGL has to run before any painting, since
 * it loads the OpenGL entry points and creates the splash texture and the display list that
 * drawSplash uses.
 */
#include <GL/glew.h>

#include "GLWidget.h"

#include "scene_renderer.h"

#include <photos/gl/PictureTexture.h>
#include <shell/GlobalOptions.h>

#include <QDebug>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int statusIntervalMs = 500;
constexpr int largestSplash = 640;

// The colour is read from GlobalOptions on each call, so the next paint picks up a change made
// since initializeGL.
void clearToBackground()
{
    const auto &c = GlobalOptions::backgroundColor;
    glClearColor(c[0], c[1], c[2], c[3]);
}

}

GLWidget::GLWidget(scene_renderer &scene) : scene(scene)
{
    // Pictures and patches arriving, a refinement due: shown a few times a second.
    connect(&scene, &scene_renderer::redraw, this, [this] { framePacer.requestFrame(FramePacer::arrivalIntervalMs); });
    connect(&scene, &scene_renderer::loaded, this, &GLWidget::startRender);
    connect(&scene, &scene_renderer::stop, this, &GLWidget::stopRender);
    connect(&scene, &scene_renderer::error, this, &GLWidget::error);
    connect(&scene, &scene_renderer::setCursorNormal, this, &GLWidget::setCursorNormal);
    connect(&scene, &scene_renderer::setCursorPreDrag, this, &GLWidget::setCursorPreDrag);
    connect(&scene, &scene_renderer::setCursorVResize, this, &GLWidget::setCursorVResize);
    connect(&scene, &scene_renderer::setCursorDrag, this, &GLWidget::setCursorDrag);
    connect(&scene, &scene_renderer::setCursorPointingHand, this, &GLWidget::setCursorPointingHand);
    // Without tracking, Qt sends move events only while a button is held, and the scene would not
    // see the pointer hover.
    setMouseTracking(true);
}

GLWidget::~GLWidget()
{
    // Both names are 0 until initializeGL has created them, and then there is nothing to free.
    if (!splashTexture && !quadList)
        return;
    // Qt makes the context current by itself only around initializeGL, resizeGL and paintGL;
    // deleting OpenGL objects elsewhere needs this call.
    makeCurrent();
    glDeleteTextures(1, &splashTexture);
    glDeleteLists(quadList, 1);
    doneCurrent();
}

// The dataset shown stays on screen until the new one has been read.
void GLWidget::open(const QString &path)
{
    scene.open(path);
}

void GLWidget::reloadImages() { scene.reload_images(false); }

void GLWidget::goToId(int id) { scene.go_to_id(id); }

void GLWidget::goToPosition(const QString &text) { scene.go_to(text); }

std::optional<korm::Shotf> GLWidget::camera() const
{
    // The navigator hands out a default shot when it has no camera, so both conditions are checked
    // before its answer is passed on.
    if (!rendering || !scene.navigator().hasCamera())
        return std::nullopt;
    return scene.navigator().camera();
}

bool GLWidget::goToCamera(const korm::Shotf &camera)
{
    if (!rendering || !scene.navigator().hasCamera())
        return false;
    scene.go_to_camera(camera);
    update();
    return true;
}

// The search reads what the last frame drew: a command may come before the
// frame of a dataset just opened or of a camera just moved.
std::vector<int> GLWidget::findPhotos(int x, int y)
{
    if (!rendering)
        return {};
    repaint();
    const std::vector<int> found = scene.findPhotos(x, y);
    // The repaint came before the search, so another frame is queued to show anything the search
    // changed.
    update();
    return found;
}

QImage GLWidget::frame()
{
    return rendering ? grabFramebuffer() : QImage();
}

int GLWidget::splashHeight(int width, int height)
{
    // Seven tenths of the shorter side, capped: a view of 1000 x 800 gives 560, while 1920 x 1080
    // would give 756 and is held to 640.
    return std::min(int(float(std::min(width, height)) * 0.7f), largestSplash);
}

int GLWidget::infoLineY(int width, int line) { return width / 4 + 16 * (line + 1); }

void GLWidget::setCursorNormal() { setCursor(Qt::ArrowCursor); }
void GLWidget::setCursorVResize() { setCursor(Qt::SizeVerCursor); }
void GLWidget::setCursorPreDrag() { setCursor(Qt::OpenHandCursor); }
void GLWidget::setCursorDrag() { setCursor(Qt::ClosedHandCursor); }
void GLWidget::setCursorPointingHand() { setCursor(Qt::PointingHandCursor); }

// Both change what the view shows, so the view is drawn again.
void GLWidget::startRender()
{
    rendering = true;
    update();
}

void GLWidget::stopRender()
{
    rendering = false;
    update();
}

void GLWidget::clear_data()
{
    // Rendering goes off first, so a paint during the closing draws the splash and an input event
    // is dropped instead of reaching the scene.
    stopRender();
    scene.closeDataset();
}

// A button changes what the view shows: a view at rest is drawn again.
void GLWidget::thumbs_clicked()
{
    scene.setShowThumbnails(!scene.showThumbnails());
    update();
}

void GLWidget::near_img_clicked()
{
    scene.setShowNearImages(!scene.showNearImages());
    update();
}

void GLWidget::initializeGL()
{
    // glewInit needs a current context, which Qt provides here. A failure is only logged, and the
    // set-up goes on.
    const GLenum glew = glewInit();
    // 4: no GLX display on an EGL platform, but the entry points are loaded all the same.
    if (glew != GLEW_OK && glew != 4)
        qWarning() << "GLEW could not load the OpenGL entry points:" << glew;
    clearToBackground();
    glClearDepth(1.0);
    loadSplashTexture();
    compileQuadList();
    glDisable(GL_LIGHTING);
    scene.init(width(), height(), this);
    statusTimer.start();
}

void GLWidget::loadSplashTexture()
{
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_TEXTURE_2D);
    // Bottom row first, as OpenGL counts texture rows.
    const QImage picture = QImage(QStringLiteral(":/images/lumifold_splash.png")).mirrored();
    splashTexture = createPictureTexture(picture);
    // GL_ENABLE_BIT saves the enable flags but not the texture binding, so the texture is unbound
    // by hand.
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
}

// Records a unit square whose texture coordinates equal its corners; drawSplash gives it size and
// place. White keeps the texture's own colours when they are multiplied by the current colour.
void GLWidget::compileQuadList()
{
    quadList = glGenLists(1);
    glNewList(quadList, GL_COMPILE);
    glNormal3f(0, 0, 1);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(0, 1);
    glVertex2f(0, 1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(1, 0);
    glVertex2f(1, 0);
    glEnd();
    glEndList();
}

void GLWidget::resizeGL(int w, int h) { scene.resize(w, h); }

void GLWidget::paintGL()
{
    // This must come before any request made while drawing: it stops the pending timer, because
    // this frame serves that request, and would also cancel one made earlier in this function.
    framePacer.frameStarted();
    clearToBackground();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Qt sizes are in logical pixels but glViewport takes device pixels: a width of 800 at ratio
    // 1.5 needs 1200.
    const qreal ratio = devicePixelRatioF();
    glViewport(0, 0, int(width() * ratio), int(height() * ratio));

    if (rendering) {
        scene.updateCamera();
        scene.updateBarsAnimating();
        scene.drawScene();
        if (scene.showThumbnails())
            scene.drawThumbnailBars();
        scene.drawMinimap();
        scene.drawNavigationSlider();
        drawInformationText();
        // Each frame asks for its successor here, after 16 ms in motion and 100 ms otherwise; the
        // chain ends once the scene needs no repaint.
        if (scene.needsRepaint())
            framePacer.requestFrame(scene.viewMoving() ? FramePacer::frameIntervalMs : FramePacer::arrivalIntervalMs);
    } else {
        drawSplash();
    }
    reportStatus();
}

void GLWidget::drawInformationText()
{
    // QPainter changes OpenGL state on its own, so server and client state are saved around it.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    {
        // The inner block destroys the painter, which ends its drawing before the saved state is
        // popped.
        QPainter painter(this);
        painter.setFont(QFont(QStringLiteral("System"), 12, QFont::Bold));
        painter.setPen(QColor(0, 0, 255));
        const int w = width();
        painter.drawText(4, infoLineY(w, 0), tr("Current image info:"));
        painter.drawText(4, infoLineY(w, 1), scene.imageTimeText());
        painter.drawText(4, infoLineY(w, 2), scene.gpsText());
        if (scene.timeFilterActive()) {
            painter.setFont(QFont(QStringLiteral("System"), 16, QFont::Bold));
            painter.setPen(QColor(255, 255, 0));
            painter.drawText(4, infoLineY(w, 3), tr("Collection time: ") + scene.collectionTimeText());
        }
    }
    glPopClientAttrib();
    glPopAttrib();
}

void GLWidget::drawSplash()
{
    const int w = width();
    const int h = height();
    const float s = float(splashHeight(w, h));

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one logical pixel, with the origin at the top left and y growing downwards.
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, splashTexture);

    glPushMatrix();
    // The transforms reach the square in reverse order: centre it on the origin, scale it, move it
    // to the middle of the view. The negative y scale keeps the picture upright because y grows
    // downwards here. In a view of 1000 x 800, s is 560 and the picture covers y from 120 to 680.
    glTranslatef(float(w / 2), float(h / 2), 0);
    glScalef(s * splashAspect, -s, 1);
    glTranslatef(-0.5f, -0.5f, 0);
    glCallList(quadList);
    glPopMatrix();

    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
    // Each matrix stack is popped in its own mode, and modelview is left as the current one.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Runs only when a frame is painted, so a view at rest emits nothing. The timer was started in
// initializeGL and is therefore valid by the first paint.
void GLWidget::reportStatus()
{
    if (statusTimer.elapsed() > statusIntervalMs) {
        emit setStatusBar(QStringLiteral(" "));
        statusTimer.restart();
    }
}

// Event is deduced from the handler, so one body serves key, mouse and wheel events. Now paints
// before the handler returns; Later lets Qt merge several events into one paint.
template <class Event>
void GLWidget::forward(void (scene_renderer::*handler)(Event *), Event *event, Redraw redraw)
{
    if (!rendering)
        return;
    (scene.*handler)(event);
    if (redraw == Redraw::Now)
        repaint();
    else
        update();
}

void GLWidget::keyPressEvent(QKeyEvent *event) { forward(&scene_renderer::keyPress, event, Redraw::Later); }

void GLWidget::keyReleaseEvent(QKeyEvent *event) { forward(&scene_renderer::keyRelease, event, Redraw::Later); }

void GLWidget::mousePressEvent(QMouseEvent *event)
{
    // Key events go to the widget that has the focus, so a press on a shown dataset claims it for
    // keyPressEvent.
    if (rendering)
        setFocus(Qt::OtherFocusReason);
    forward(&scene_renderer::mousePress, event, Redraw::Later);
}

void GLWidget::mouseReleaseEvent(QMouseEvent *event)
{
    forward(&scene_renderer::mouseRelease, event, Redraw::Later);
}

void GLWidget::mouseMoveEvent(QMouseEvent *event) { forward(&scene_renderer::mouseMove, event, Redraw::Now); }

void GLWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    forward(&scene_renderer::mouseDoubleClick, event, Redraw::Now);
}

void GLWidget::wheelEvent(QWheelEvent *event) { forward(&scene_renderer::wheel, event, Redraw::Later); }
