/*
 * Owns an OpenGL context, an offscreen surface and a framebuffer object, and copies drawn pixels
 * into memory for checking. create() must succeed before the other GL calls, because it makes the
 * framebuffer they use. Drawing goes to the bound framebuffer; readBack() then fills the buffer
 * that at() and count() look at, so they show the last read-back, not later drawing.
 */
#include "OffscreenFrame.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

// Members are destroyed in reverse order, so the framebuffer object goes while the context still
// exists.
struct OffscreenFrame::Gl {
    QOpenGLContext context;
    QOffscreenSurface surface;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

OffscreenFrame::OffscreenFrame(int side) : side_(side), gl_(std::make_unique<Gl>()) {}

OffscreenFrame::~OffscreenFrame() = default;

bool OffscreenFrame::create()
{
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    gl_->context.setFormat(format);
    gl_->surface.setFormat(format);
    gl_->surface.create();
    if (!gl_->context.create() || !gl_->context.makeCurrent(&gl_->surface))
        return false;
    gl_->fbo = std::make_unique<QOpenGLFramebufferObject>(side_, side_);
    return gl_->fbo->bind();
}

bool OffscreenFrame::makeCurrent()
{
    return gl_->context.makeCurrent(&gl_->surface) && gl_->fbo->bind();
}

bool OffscreenFrame::readBack()
{
    pixels_.resize(size_t(4 * side_ * side_));
    QOpenGLFunctions *gl = gl_->context.functions();
    gl->glReadPixels(0, 0, side_, side_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    return gl->glGetError() == GL_NO_ERROR;
}

QColor OffscreenFrame::at(int x, int y) const
{
    const unsigned char *p = pixels_.data() + 4 * (y * side_ + x);
    return QColor(p[0], p[1], p[2]);
}

int OffscreenFrame::count(const QColor &color) const
{
    int n = 0;
    for (int y = 0; y < side_; ++y)
        for (int x = 0; x < side_; ++x)
            n += at(x, y) == color;
    return n;
}
