/*
 * Gives context and surface one format, creates both and binds them, keeping the Qt types out of
 * the header.
 */
#include "OffscreenContext.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

struct OffscreenContext::Gl {
    // Declared before the context, so destroyed after it.
    QOffscreenSurface surface;
    QOpenGLContext context;
};

OffscreenContext::OffscreenContext() : gl_(std::make_unique<Gl>()) {}

// Defaulted here because unique_ptr can only delete Gl where it is complete.
OffscreenContext::~OffscreenContext() = default;

bool OffscreenContext::create()
{
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    gl_->context.setFormat(format);
    gl_->surface.setFormat(format);
    gl_->surface.create();
    return gl_->context.create() && gl_->context.makeCurrent(&gl_->surface);
}
