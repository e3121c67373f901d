#pragma once
// The photo pipeline's GPU level: uploads images as textures from its worker
// thread, in an OpenGL context of its own that shares its objects with the
// display widget's. Every upload and deletion ends with glFinish, so that the
// display never sees the name of an unfinished texture.
#include "ImageCache.h"
#include <photos/gl/SharedGlContext.h>

#include <functional>

class QOpenGLWidget;

class ImageGpu : public ImageCache {
    Q_OBJECT
public:
    using ImageCache::ImageCache;

    // On the GUI thread, before the worker starts: makes the context, sets up
    // its GL entry points, reads maxTextureSize and hands the context to the
    // worker. False when no context sharing with shareWidget's can be made;
    // nothing is uploaded then.
    bool createContext(QOpenGLWidget *shareWidget);
    // Controlling thread, worker stopped: runs work (a flush) with the context
    // made current once for all its deletions, rather than once per texture,
    // then gives the thread back the context it had.
    void runWithContext(const std::function<void()> &work);

signals:
    // A texture arrived, on the worker thread: one signal for every
    // photograph, rather than a connection to each of thousands of tokens.
    // One that leaves asks for nothing: the view draws the placeholder at its
    // next frame, and a flush may run while the view is being destroyed.
    void texturesChanged();

protected:
    Outcome loadLevel(BaseToken *token) override;
    qint64 unload(BaseToken *token) override;
    // Gives the context back to the GUI thread, where flush and destruction need it.
    void onStop() override;

private:
    SharedGlContext context;
};
