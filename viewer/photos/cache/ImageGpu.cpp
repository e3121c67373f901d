// GLEW's header must come before any other GL header.
#include <GL/glew.h>

#include "ImageGpu.h"

#include <photos/gl/maxTextureSize.h>

#include <QDebug>

bool ImageGpu::createContext(QOpenGLWidget *shareWidget)
{
    if (!context.create(shareWidget)) {
        qDebug() << "photo textures: no OpenGL context sharing with the display";
        return false;
    }
    context.runCurrent([] {
        // 4: no GLX display on an EGL platform, though the entry points are loaded.
        const GLenum glew = glewInit();
        if (glew != GLEW_OK && glew != 4)
            qDebug() << "photo textures:" << reinterpret_cast<const char *>(glewGetErrorString(glew));
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        maxTextureSize = largest;
    });
    context.moveToThread(this);
    return true;
}

ImageCache::Outcome ImageGpu::loadLevel(BaseToken *token)
{
    if (!context.makeCurrent())
        return Outcome::Unavailable;
    glEnable(GL_TEXTURE_2D);
    // A name alone is no texture: the upload itself may have been refused.
    const bool loaded = token->loadGpu() && token->texture() != 0;
    glFinish();
    if (loaded)
        emit texturesChanged();
    return loaded ? Outcome::Loaded : Outcome::Failed;
}

qint64 ImageGpu::unload(BaseToken *token)
{
    const auto drop = [token] {
        glEnable(GL_TEXTURE_2D);
        token->dropGpu();
        glFinish();
    };
    // Flush unloads on the controlling thread, whose own context is given back.
    // A level without a context has uploaded nothing.
    if (context.isCurrent())
        drop();
    else if (QThread::currentThread() != this)
        context.runCurrent(drop);
    else if (context.makeCurrent())
        drop();
    return token->byteSize();
}

void ImageGpu::runWithContext(const std::function<void()> &work)
{
    if (!context.runCurrent(work))
        work();
}

void ImageGpu::onStop()
{
    context.doneCurrent();
    context.moveToThread(thread());
}
