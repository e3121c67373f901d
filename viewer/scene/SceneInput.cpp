/*
 * Routes mouse, wheel and key events among the overlays, the thumbnail bars and the scene.
 * m_target remembers which of them has the mouse: presses and moves set it, and releases, double
 * clicks and wheel turns are sent by it. Scene input is left in the navigator's pending record or
 * leaves as signals, while commandKey flips switches, some of which steer the other handlers.
 * resize must have supplied the view size before mouse events arrive, as it is needed to flip y
 * and to clamp drags.
 */
#include "SceneInput.h"

#include "Navigator.h"
#include "SceneOverlays.h"
#include "ScenePhotos.h"
#include "ScenePicker.h"

#include <shell/GlobalOptions.h>

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cstdlib>

namespace {

constexpr float keyMove = 5.0f;
// The mouse is kept this far from the view's edges when measuring drags.
constexpr int dragMargin = 15;
// A press and release this close together is a click, not a drag.
constexpr int clickSlack = 5;
// The bars enlarge the thumbnail of the photograph under the mouse.
constexpr bool previewOnHover = true;

// In a view 800 wide, 3 becomes 15 and 795 becomes 785. Because the clamped value is stored as the
// last position, a mouse moving along the edge at 795 still measures a drag of 10 per move.
int clampToView(int value, int size)
{
    if (value <= dragMargin)
        return dragMargin;
    if (value >= size - dragMargin)
        return size - dragMargin;
    return value;
}

}

// The four parts are held by reference and must outlive this object. The projection is a function,
// so each hover asks for the setting in force at that moment.
SceneInput::SceneInput(ScenePhotos &photos, SceneOverlays &overlays, Navigator &navigator, ScenePicker &picker,
                       std::function<ProjectionSetting()> projection)
    : photos(photos), overlays(overlays), navigator(navigator), picker(picker), projection(std::move(projection))
{
}

void SceneInput::resize(int width, int height)
{
    viewWidth = width;
    viewHeight = height;
}

void SceneInput::reset()
{
    m_target = InputTarget::Scene;
    m_toggles.showNearImages = false;
    m_toggles.showNearFrames = false;
}

int SceneInput::viewY(const QMouseEvent *event) const
{
    // With a view 600 high, an event 10 below the top gives 590.
    return viewHeight - int(event->position().y());
}

// ---- Keys -----------------------------------------------------------------

void SceneInput::keyPress(QKeyEvent *event)
{
    // The bars get the key first, together with the current target; a key they take never moves
    // the camera.
    if (photos.bars().keyPress(int(m_target), event->key()))
        return;
    if (!m_toggles.keyboardNavigation)
        return;
    Navigator::PendingInput &pending = navigator.pending();
    switch (event->key()) {
    case Qt::Key_W:
        // The amount is set, not added, so key repeats do not pile up before the record is
        // consumed.
        pending.forward = keyMove;
        break;
    case Qt::Key_S:
        pending.backward = keyMove;
        break;
    case Qt::Key_A:
        pending.left = keyMove;
        break;
    case Qt::Key_D:
        pending.right = keyMove;
        break;
    case Qt::Key_P:
        // Without this test a held key would switch the pause on and off with each repeat.
        if (!event->isAutoRepeat())
            photos.togglePaused();
        break;
    default:
        break;
    }
}

// A key held down repeats: arrows step on, but a switch or a reload happens
// once per press.
void SceneInput::keyRelease(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
        arrowKey(key);
        return;
    }
    if (event->isAutoRepeat())
        return;
    // Overlay keys are tried first, and commandKey sees only what they leave.
    if (!overlayKey(key))
        commandKey(key);
}

void SceneInput::arrowKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
        emit neighbourRequested(PhotoNeighbours::Left);
        break;
    case Qt::Key_Up:
        emit neighbourRequested(PhotoNeighbours::Above);
        break;
    case Qt::Key_Right:
        emit neighbourRequested(PhotoNeighbours::Right);
        break;
    // keyRelease lets only the four arrows through, so this case is the down arrow.
    default:
        emit neighbourRequested(PhotoNeighbours::Below);
        break;
    }
}

bool SceneInput::overlayKey(int key)
{
    switch (key) {
    case Qt::Key_M:
        overlays.toggleMinimap();
        return true;
    case Qt::Key_F3:
        overlays.toggleCameraMode();
        // The new camera mode takes effect at a load, hence the reload, here with the model.
        emit reloadRequested(true);
        return true;
    case Qt::Key_F5:
    case Qt::Key_F6:
        overlays.anchorTop(key == Qt::Key_F6, viewWidth, viewHeight);
        return true;
    default:
        return false;
    }
}

bool SceneInput::commandKey(int key)
{
    SceneToggles &t = m_toggles;
    switch (key) {
    case Qt::Key_Space:
        t.showNearFrames = !t.showNearFrames;
        return true;
    case Qt::Key_I:
        navigator.setAnimatedMoves(!navigator.animatedMoves());
        return true;
    case Qt::Key_N:
        t.showNearImages = !t.showNearImages;
        return true;
    case Qt::Key_R:
        emit reloadRequested(false);
        return true;
    case Qt::Key_T:
        t.showThumbnails = !t.showThumbnails;
        return true;
    case Qt::Key_F1:
        t.clickToGo = !t.clickToGo;
        return true;
    case Qt::Key_F2:
        t.filterByRange = !t.filterByRange;
        qDebug().nospace() << "filter by range " << t.filterByRange;
        return true;
    case Qt::Key_F4:
        qDebug().nospace() << "current " << photos.currentPhoto();
        return true;
    case Qt::Key_F7:
        emit timeFilterToggled();
        return true;
    case Qt::Key_F8:
        t.keyboardNavigation = !t.keyboardNavigation;
        return true;
    case Qt::Key_F10:
        // Longitude comes first, then latitude, separated by a space.
        emit goToRequested(QStringLiteral("8.9366 38.96"));
        return true;
    case Qt::Key_Escape:
        emit searchCleared();
        return true;
    default:
        return false;
    }
}

// ---- Mouse ----------------------------------------------------------------

// The minimap and the pad are drawn over the top bar: where they lie, the
// mouse is theirs.
void SceneInput::mousePress(QMouseEvent *event)
{
    const int x = int(event->position().x());
    const int y = viewY(event);
    if (const std::optional<InputTarget> overlay = overlays.mousePress(x, y)) {
        m_target = *overlay;
        navigator.leavePhotoView();
        return;
    }
    if (pressOnBars(x, y, int(event->button())))
        return;
    // Both positions start at the press: the last one so that the first move measures its drag
    // from here, the pressed one so that the release can tell a click from a drag.
    m_target = InputTarget::Scene;
    m_lastMouseX = x;
    m_lastMouseY = y;
    pressX = x;
    pressY = y;
}

void SceneInput::mouseMove(QMouseEvent *event)
{
    const int x = int(event->position().x());
    const int y = viewY(event);
    // A bar being dragged keeps the mouse wherever it goes.
    const bool barDrag = isBar(m_target) && event->buttons() != Qt::NoButton;
    // A dragged bar is asked before the overlays, so crossing the minimap or the pad does not
    // interrupt the drag. Without a drag the overlays are asked first, since they lie on top.
    if (barDrag && moveOnBars(x, y, int(event->buttons())))
        return;
    if (const std::optional<InputTarget> overlay = overlays.mouseMove(x, y)) {
        m_target = *overlay;
        return;
    }
    if (!barDrag && moveOnBars(x, y, int(event->buttons())))
        return;
    // The cursor is reset only on the way back into the scene, while m_target still holds the part
    // being left.
    if (m_target != InputTarget::Scene)
        emit cursorHint(Qt::ArrowCursor);
    m_target = InputTarget::Scene;
    picker.hover(x, y, projection(), m_toggles.filterByRange);
    if (const ImageCollectionRenderer *renderer = photos.activeRenderer(); renderer && renderer->highlighted() >= 0)
        photos.bars().setEmphasizedPreview(previewOnHover);

    const int dx = x - m_lastMouseX;
    const int dy = y - m_lastMouseY;
    Navigator::PendingInput &pending = navigator.pending();
    if (event->buttons() & Qt::LeftButton) {
        pending.dragX = float(dx);
        pending.dragY = float(dy);
    }
    // Dragging with the right button moves the camera: up is forward, as y grows upwards here, and
    // sideways is right or left by sign.
    if ((event->buttons() & Qt::RightButton) && m_toggles.keyboardNavigation) {
        pending.forward = float(dy);
        pending.right = float(dx);
    }
    // From a press at 100, a move to 105 still counts as a click and one to 106 as a drag. The
    // mark then stays until the next press in the scene, even if the mouse returns, because it is
    // far outside any view.
    if (event->buttons() != Qt::NoButton && (std::abs(x - pressX) > clickSlack || std::abs(y - pressY) > clickSlack))
        pressX = pressY = draggedAway;
    m_lastMouseX = clampToView(x, viewWidth);
    m_lastMouseY = clampToView(y, viewHeight);
}

void SceneInput::mouseRelease(QMouseEvent *event)
{
    // Done before the early returns below, so that movement still pending ends with the button
    // whichever part takes the release.
    navigator.clearPendingTranslations();
    const int x = int(event->position().x());
    const int y = viewY(event);
    if (photos.bars().mouseRelease(int(m_target), x, y, int(event->button())))
        return;
    if (overlays.mouseRelease(m_target, x, y))
        return;
    // A drag looks around; only a click goes to the photograph under the mouse,
    // or with Ctrl finds the photographs that see the model there.
    const bool clicked = pressX != draggedAway;
    if (m_target != InputTarget::Scene || !clicked)
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        // The signal wants y from the top, so the event's own value is sent and not the flipped
        // one.
        emit searchRequested(x, int(event->position().y()));
        return;
    }
    const ImageCollectionRenderer *renderer = photos.activeRenderer();
    if (m_toggles.clickToGo && renderer)
        emit photoChosen(renderer->highlighted());
}

void SceneInput::mouseDoubleClick(QMouseEvent *event)
{
    if (overlays.mouseDoubleClick(m_target, int(event->position().x()), viewY(event)))
        return;
    ImageCollectionRenderer *renderer = photos.activeRenderer();
    if (m_target != InputTarget::Scene || event->button() != Qt::LeftButton || !renderer)
        return;
    emit renderer->previewRequested(false);
    const int highlighted = renderer->highlighted();
    // Here -2 switches the photo view, -1 chooses the current photograph again, and any other
    // value is the photograph to make current.
    if (highlighted == -2) {
        navigator.togglePhotoView();
    } else if (highlighted == -1) {
        renderer->setActive(renderer->current());
        renderer->setActive(renderer->current());
        emit photoChosen(renderer->active());
    } else {
        // The renderer is updated before the signal goes out, so directly connected slots already
        // find the new photograph there.
        renderer->setCurrent(highlighted);
        renderer->setActive(highlighted);
        emit photoChosen(highlighted);
    }
}

void SceneInput::wheel(QWheelEvent *event)
{
    if (photos.bars().wheel(int(m_target), event->angleDelta().y()))
        return;
    if (m_target == InputTarget::Scene && m_toggles.keyboardNavigation)
        navigator.pending().wheel = float(event->angleDelta().y());
}

// ---- The thumbnail bars -----------------------------------------------------

// Hidden bars take no input: what the user cannot see must not catch the mouse.
bool SceneInput::pressOnBars(int x, int y, int button)
{
    if (!m_toggles.showThumbnails)
        return false;
    const int bar = photos.bars().mousePress(x, y, button, viewHeight);
    if (bar < 0)
        return false;
    // The cast relies on a bar's number being equal to its InputTarget value; the calls that pass
    // int(m_target) to the bars rely on the same.
    m_target = InputTarget(bar);
    navigator.leavePhotoView();
    return true;
}

// The bar under the mouse becomes the input target, and its collection the
// one navigation uses; the bar's height is kept for the next session.
bool SceneInput::moveOnBars(int x, int y, int buttons)
{
    if (!m_toggles.showThumbnails)
        return false;
    const int bar = photos.bars().mouseMove(x, y, buttons, viewHeight, int(m_target));
    if (bar < 0)
        return false;
    // Compared before m_target is overwritten, so the collection is activated on entering the bar
    // and not on each move within it. barEntered, in contrast, is emitted for each move a bar
    // takes.
    if (m_target != InputTarget(bar))
        photos.renderer(bar)->activateCurrent();
    m_target = InputTarget(bar);
    emit barEntered(bar);
    // Kept as a fraction of the view, so a bar 150 high in a view of 600 is stored as 0.25. The
    // test above avoids dividing by zero before the first resize.
    if (viewHeight > 0)
        GlobalOptions::barHeights[std::size_t(bar)] = float(photos.bars().bar(bar)->height()) / float(viewHeight);
    return true;
}
