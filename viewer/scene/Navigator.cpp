/*
 * Moves the camera once per frame from gathered input or a pending destination, and keeps the
 * neighbour tables for stepping between photographs. Input collects in m_pending until update()
 * spends it, as camera moves in the scene state or as a pan in the photo states. setDestination
 * only records a target and asks for a frame; the next update() then hands it to moveTo, which
 * glides or jumps and returns to the scene state. Until start() has made a controller, update(),
 * moveTo() and padStep() do nothing.
 */
#include "Navigator.h"

#include <korm/Box3.h>

namespace {

constexpr float cameraStep = 0.01f;
constexpr float padMove = 5.0f;

}

void Navigator::start(const korm::Shotf &camera)
{
    // The previous controller is destroyed here, so a pointer obtained earlier from
    // cameraController() must not be kept across a call.
    controller = std::make_unique<touch_camera_controller>(camera, cameraStep, false);
    destination = camera;
    m_viewState = ViewState::Scene;
    clearPending();
}

void Navigator::togglePhotoView()
{
    switch (m_viewState) {
    case ViewState::Scene:
        // update() does not advance the controller in the photo states, so a glide left running
        // would stay unfinished there.
        if (controller)
            controller->stopAnimation();
        m_viewState = ViewState::PhotoZoom2;
        break;
    case ViewState::PhotoZoom2:
        // The pan carries over, since any value within the limit of 0.5 is also within 0.75.
        m_viewState = ViewState::PhotoZoom4;
        break;
    case ViewState::PhotoZoom4:
        m_viewState = ViewState::Scene;
        m_panX = m_panY = 0;
        break;
    case ViewState::MovePending:
        break;
    }
}

bool Navigator::setDestination(const korm::Shotf &camera)
{
    // A move already pending is refused too, so the first destination set between two frames wins.
    if (m_viewState != ViewState::Scene)
        return false;
    destination = camera;
    m_viewState = ViewState::MovePending;
    // A view at rest draws no frame by itself.
    emit frameWanted();
    return true;
}

void Navigator::moveTo(const korm::Shotf &camera)
{
    if (!controller)
        return;
    destination = camera;
    if (m_animatedMoves) {
        controller->animateTo(destination, m_sceneExtent);
    } else {
        controller->set(destination);
        // No frame may follow a jump: the current photograph follows at once.
        emit cameraMoved(controller->current());
    }
    m_viewState = ViewState::Scene;
    emit frameWanted();
}

bool Navigator::padStep(int direction)
{
    struct Step {
        float right, forward, up;
    };
    // Indexed by direction, with an unused entry at 0: direction 3 gives right = -5, a step to the
    // left. The range check below keeps the index inside the table.
    static constexpr Step steps[] = {{0, 0, 0}, {0, padMove, 0}, {0, -padMove, 0}, {-padMove, 0, 0},
                                     {padMove, 0, 0}, {0, 0, padMove}, {0, 0, -padMove}};
    if (direction < 1 || direction > 6 || !controller)
        return false;
    const Step &step = steps[direction];
    controller->move(MoveMode::Translate, step.right, step.forward, step.up);
    // The pad repeats while held, with no event to draw the view.
    emit frameWanted();
    return true;
}

void Navigator::clearPendingTranslations()
{
    // Wheel and drag amounts stay pending; only the four translations are dropped.
    m_pending.forward = m_pending.backward = m_pending.left = m_pending.right = 0;
}

void Navigator::update(int viewWidth, int viewHeight)
{
    if (!controller)
        return;
    switch (m_viewState) {
    case ViewState::Scene:
        applyPending();
        controller->advance();
        emit cameraMoved(controller->current());
        break;
    case ViewState::MovePending:
        // The argument refers to the destination member itself, so moveTo must not alter that
        // member before it has read the camera.
        moveTo(destination);
        break;
    case ViewState::PhotoZoom2:
    case ViewState::PhotoZoom4:
        updatePan(viewWidth, viewHeight);
        break;
    }
}

void Navigator::applyPending()
{
    PendingInput &p = m_pending;
    if (p.forward != 0)
        controller->move(MoveMode::Translate, 0, p.forward, 0);
    if (p.backward != 0)
        controller->move(MoveMode::Translate, 0, -p.backward, 0);
    if (p.right != 0)
        controller->move(MoveMode::Translate, p.right, 0, 0);
    if (p.left != 0)
        controller->move(MoveMode::Translate, -p.left, 0, 0);
    if (p.wheel != 0)
        controller->move(MoveMode::Translate, 0, 0, p.wheel / 10);
    if (p.dragX != 0 || p.dragY != 0)
        controller->move(MoveMode::Turn, p.dragX, p.dragY, 0);
    // Without this, the same input would be applied again in the next frame.
    clearPending();
}

// A drag pans the photograph within half the view at zoom 2, three quarters at zoom 4.
void Navigator::updatePan(int viewWidth, int viewHeight)
{
    const float limit = m_viewState == ViewState::PhotoZoom2 ? 0.5f : 0.75f;
    // The view is 2 units wide, so a drag of 100 pixels in a width of 800 adds 0.25. From 0.3 at
    // zoom 2 that makes 0.55, beyond 0.5, and the whole step is rejected, the vertical part
    // included. A view without width or height adds nothing and avoids dividing by zero.
    const float u = viewWidth > 0 ? m_pending.dragX * 2 / float(viewWidth) + m_panX : m_panX;
    const float v = viewHeight > 0 ? m_pending.dragY * 2 / float(viewHeight) + m_panY : m_panY;
    if (-limit < u && u < limit && -limit < v && v < limit) {
        m_panX = u;
        m_panY = v;
    }
    // The drag is spent even when its step was rejected, so rejected drags do not pile up.
    m_pending.dragX = m_pending.dragY = 0;
}

bool Navigator::moving() const
{
    return m_viewState == ViewState::MovePending || (controller && controller->animating());
}

void Navigator::useCollection(int bar, const QVector<korm::Shotf> &cameras, const QVector<int> &sems)
{
    collection = bar;
    korm::Box3f box;
    for (const korm::Shotf &camera : cameras)
        box.add(camera.viewpoint);
    m_sceneExtent = box.diagonal();
    // The bar must be 0 or 1, as it indexes an array of two. A table already filled is kept
    // whatever cameras are passed, so a new dataset needs forgetCollections() first.
    std::vector<PhotoNeighbours::Record> &table = neighbourTables[std::size_t(bar)];
    if (table.empty() && !cameras.isEmpty())
        table = PhotoNeighbours::build(cameras, std::vector<int>(sems.begin(), sems.end()));
}

void Navigator::forgetCollections()
{
    collection = -1;
    neighbourTables = {};
    // The same extent that useCollection gives for an empty list of cameras.
    m_sceneExtent = korm::Box3f().diagonal();
}

const std::vector<PhotoNeighbours::Record> &Navigator::neighbours() const
{
    // Static, so that a reference can be returned when no bar is in use; neighbour() then finds an
    // empty table and answers -1.
    static const std::vector<PhotoNeighbours::Record> none;
    return collection == 0 || collection == 1 ? neighbourTables[std::size_t(collection)] : none;
}

int Navigator::neighbour(int photo, PhotoNeighbours::Direction direction) const
{
    const std::vector<PhotoNeighbours::Record> &table = neighbours();
    if (photo < 0 || std::size_t(photo) >= table.size())
        return -1;
    return table[std::size_t(photo)][direction];
}
