#pragma once
// Input handed straight to a scene renderer, as the GL widget hands it on.
// Positions are in event coordinates (y from the top).
#include <QEvent>
#include <QPoint>

class scene_renderer;

namespace SceneEvents {

// A press, move, release or double-click. A move carries no button of its
// own; the others carry the first of `buttons`, or the left button when
// `buttons` is empty (a release).
void mouse(scene_renderer &renderer, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void key(scene_renderer &renderer, QEvent::Type type, int code);
void wheel(scene_renderer &renderer, int delta);
// Frames until the pending move has run and its glide has ended; false when
// it has not within five seconds.
bool glideToTheEnd(scene_renderer &renderer);

}
