#pragma once
// An offscreen OpenGL context that shares its objects (textures) with a display
// widget's, for a worker thread to upload into. It is made and destroyed on the
// GUI thread, and handed to the worker before the worker makes it current.
// Kept apart from GLEW, whose header Qt's GL headers cannot follow.
#include <functional>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLWidget;
class QThread;

class SharedGlContext {
public:
    SharedGlContext();
    ~SharedGlContext();
    SharedGlContext(const SharedGlContext &) = delete;
    SharedGlContext &operator=(const SharedGlContext &) = delete;

    // GUI thread. False when no context sharing with the widget's can be made
    // (no display, or a widget without a context yet); it stays invalid then.
    bool create(QOpenGLWidget *shareWidget);
    bool isValid() const { return context != nullptr; }
    // Current on the calling thread.
    bool isCurrent() const;

    // On the thread that owns the context; false when it is invalid.
    bool makeCurrent();
    void doneCurrent();
    // Runs work with the context current, then gives the calling thread back
    // the context it had before, if any; false (work not run) when invalid.
    bool runCurrent(const std::function<void()> &work);
    // Only the owning thread may hand the context on.
    void moveToThread(QThread *thread);

private:
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
};
