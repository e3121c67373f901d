/*
 * Builds Qt input events on the stack and passes them directly to the renderer's handlers,
 * bypassing the widget and the event queue, so a handler has finished when the call returns. Moves
 * may still be pending then, and glideToTheEnd() drives them by updating the camera without
 * painting.
 */
#include "SceneEvents.h"

#include <scene/scene_renderer.h>

#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

namespace SceneEvents {

void mouse(scene_renderer &renderer, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers)
{
    Qt::MouseButton button = Qt::NoButton;
    // The bitwise trick keeps the lowest set bit: left and right together are 3, and 3 & -3 gives
    // 1, the left button.
    if (type != QEvent::MouseMove)
        button = buttons == Qt::NoButton ? Qt::LeftButton : Qt::MouseButton(int(buttons & -int(buttons)));
    QMouseEvent event(type, at, at, button, buttons, modifiers);
    switch (type) {
    case QEvent::MouseButtonPress:
        renderer.mousePress(&event);
        break;
    case QEvent::MouseMove:
        renderer.mouseMove(&event);
        break;
    case QEvent::MouseButtonDblClick:
        renderer.mouseDoubleClick(&event);
        break;
    default:
        renderer.mouseRelease(&event);
        break;
    }
}

void key(scene_renderer &renderer, QEvent::Type type, int code)
{
    QKeyEvent event(type, code, Qt::NoModifier);
    if (type == QEvent::KeyPress)
        renderer.keyPress(&event);
    else
        renderer.keyRelease(&event);
}

void wheel(scene_renderer &renderer, int delta)
{
    QWheelEvent event(QPointF(80, 60), QPointF(80, 60), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    renderer.wheel(&event);
}

bool glideToTheEnd(scene_renderer &renderer)
{
    // The update comes before the check, so a pending move gets the chance to start before the
    // camera is judged to be at rest.
    const QDeadlineTimer deadline(5000);
    do {
        renderer.updateCamera();
        if (!renderer.navigator().moving())
            return true;
        QTest::qWait(10);
    } while (!deadline.hasExpired());
    return false;
}

}
