#pragma once
// The view's frame once it shows the dataset and has come to rest: it has
// drawn the dataset, asks for no further frame and has no finer detail due,
// so that a multiresolution model has refined as far as it will. A null
// image when that takes too long.
#include <scene/GLWidget.h>
#include <scene/scene_renderer.h>

#include <QDeadlineTimer>
#include <QImage>
#include <QTest>

inline QImage restingFrame(GLWidget *view)
{
    const QDeadlineTimer deadline(60000);
    while (!view->isRendering()) {
        if (deadline.hasExpired())
            return {};
        QTest::qWait(5);
    }
    // A frame of the dataset, whose end asks whether more are needed.
    view->grabFramebuffer();
    scene_renderer &scene = scene_renderer::instance();
    while (scene.needsRepaint() || scene.refinePending()) {
        if (deadline.hasExpired())
            return {};
        QTest::qWait(10);
    }
    return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}
