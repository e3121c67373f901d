/*
 * Builds a context beside the widget's, with an offscreen surface to bind it to, so that a thread
 * without a window can make GL calls. The two members are filled together or left alone, and the
 * methods that use the context test its pointer first. Which context is bound is not stored here
 * but asked of Qt each time.
 */
#include "SharedGlContext.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>

SharedGlContext::SharedGlContext() = default;

// The context first: it may still be bound to the surface.
SharedGlContext::~SharedGlContext()
{
    context.reset();
    surface.reset();
}

bool SharedGlContext::create(QOpenGLWidget *shareWidget)
{
    QOpenGLContext *display = shareWidget ? shareWidget->context() : nullptr;
    if (!display)
        return false;
    auto made = std::make_unique<QOpenGLContext>();
    made->setFormat(display->format());
    made->setShareContext(display);
    auto offscreen = std::make_unique<QOffscreenSurface>();
    offscreen->setFormat(display->format());
    offscreen->create();
    // Textures of a context that does not share would never be seen.
    if (!offscreen->isValid() || !made->create() || !made->shareContext())
        return false;
    context = std::move(made);
    surface = std::move(offscreen);
    return true;
}

bool SharedGlContext::makeCurrent()
{
    if (!context)
        return false;
    // Binding again is skipped when the context is already current on this thread.
    return QOpenGLContext::currentContext() == context.get() || context->makeCurrent(surface.get());
}

void SharedGlContext::doneCurrent()
{
    if (context)
        context->doneCurrent();
}

bool SharedGlContext::isCurrent() const
{
    return context && QOpenGLContext::currentContext() == context.get();
}

bool SharedGlContext::runCurrent(const std::function<void()> &work)
{
    // Both must be read before makeCurrent replaces the binding.
    QOpenGLContext *previous = QOpenGLContext::currentContext();
    QSurface *previousSurface = previous ? previous->surface() : nullptr;
    if (!makeCurrent())
        return false;
    work();
    // If this context was already current before the call, neither branch runs and it stays bound.
    if (previous && previous != context.get())
        previous->makeCurrent(previousSurface);
    else if (!previous)
        context->doneCurrent();
    return true;
}

void SharedGlContext::moveToThread(QThread *thread)
{
    if (context)
        context->moveToThread(thread);
}
