#pragma once
// The navigation camera and what moves it: the camera controller, the
// destination of a pending move, the view state (scene, move pending, photo
// view at two zooms), the input gathered for the next frame, the photo view's
// pan, the neighbour table of the arrow keys and the scene's extent. It knows
// cameras, not photographs: the scene renderer turns a photograph into its
// camera. GUI thread.
#include "PhotoNeighbours.h"
#include "touch_camera_controller.h"

#include <korm/Shot.h>

#include <QObject>

#include <array>
#include <memory>
#include <vector>

enum class ViewState { Scene = 0, MovePending = 1, PhotoZoom2 = 2, PhotoZoom4 = 3 };

class Navigator : public QObject {
    Q_OBJECT
public:
    // The input of one frame; every field is consumed by the next update().
    struct PendingInput {
        float forward = 0, backward = 0, left = 0, right = 0, wheel = 0, dragX = 0, dragY = 0;
    };

    // A new camera at `camera`, in the scene, with nothing pending.
    void start(const korm::Shotf &camera);
    bool hasCamera() const { return bool(controller); }
    // Null before the first load.
    const touch_camera_controller *cameraController() const { return controller.get(); }
    korm::Shotf camera() const { return controller ? controller->current() : korm::Shotf(); }

    ViewState viewState() const { return m_viewState; }
    bool inPhotoView() const { return m_viewState == ViewState::PhotoZoom2 || m_viewState == ViewState::PhotoZoom4; }
    // Any press taken by a bar or an overlay leaves the photo view.
    void leavePhotoView() { m_viewState = ViewState::Scene; }
    // Scene, zoomed twice, zoomed four times, back to the scene centred; a
    // pending move stays pending.
    void togglePhotoView();
    float panX() const { return m_panX; }
    float panY() const { return m_panY; }

    // Moves glide unless they jump (key I).
    bool animatedMoves() const { return m_animatedMoves; }
    void setAnimatedMoves(bool animated) { m_animatedMoves = animated; }

    // The destination of the next frame's move; ignored outside the scene.
    bool setDestination(const korm::Shotf &camera);
    // Moves at once (a glide starts or the camera jumps) towards `camera`.
    void moveTo(const korm::Shotf &camera);
    // The move of the navigation pad's buttons: 1 forward, 2 backward, 3 left,
    // 4 right, 5 up, 6 down; false (nothing moves) for other values and 0.
    bool padStep(int direction);

    PendingInput &pending() { return m_pending; }
    void clearPending() { m_pending = {}; }
    void clearPendingTranslations();

    // Tells where the camera is now (cameraMoved).
    void announceCamera() { emit cameraMoved(camera()); }
    // One frame's update for a view of the given size: the pending input or
    // move in the scene, the pan in the photo view.
    void update(int viewWidth, int viewHeight);
    // A move is pending or a glide runs: the view wants frames.
    bool moving() const;

    // Navigation now uses the photographs of bar `bar` (0 or 1), with these
    // cameras and sems: the extent of their viewpoints sets the glides' pace,
    // and their neighbour table, made when the bar is first used, the arrow
    // keys' steps. Tables are kept until forgetCollections().
    void useCollection(int bar, const QVector<korm::Shotf> &cameras, const QVector<int> &sems);
    void forgetCollections();
    // Diagonal of the box around the viewpoints of the photographs in use.
    float sceneExtent() const { return m_sceneExtent; }
    const std::vector<PhotoNeighbours::Record> &neighbours() const;
    // The neighbour of photograph `photo` that way; -1 where there is none.
    int neighbour(int photo, PhotoNeighbours::Direction direction) const;

signals:
    // The camera has moved (or stayed) in a frame, a jump or a pad step.
    void cameraMoved(korm::Shotf camera);
    // Something is pending that only a frame carries out.
    void frameWanted();

private:
    void applyPending();
    void updatePan(int viewWidth, int viewHeight);

    std::unique_ptr<touch_camera_controller> controller;
    korm::Shotf destination;
    ViewState m_viewState = ViewState::Scene;
    PendingInput m_pending;
    float m_panX = 0;
    float m_panY = 0;
    bool m_animatedMoves = true;
    float m_sceneExtent = 10.0f;
    int collection = -1;
    std::array<std::vector<PhotoNeighbours::Record>, 2> neighbourTables;
};
