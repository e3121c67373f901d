#pragma once
// Mouse, wheel and keys on the view: which part takes an event (an overlay
// over a bar, a bar, else the scene), the gathering of camera input for the
// next frame, the key map and the switches it flips. It tells the scene
// renderer what the user asked for through its signals. Positions arrive as
// the events give them (y from the top) and are turned once into view pixels
// from the bottom. GUI thread.
#include "InputTarget.h"
#include "PhotoNeighbours.h"
#include "SceneToggles.h"
#include "ScopedProjection.h"

#include <QObject>
#include <QString>

#include <functional>

class Navigator;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class SceneOverlays;
class ScenePhotos;
class ScenePicker;

class SceneInput : public QObject {
    Q_OBJECT
public:
    SceneInput(ScenePhotos &photos, SceneOverlays &overlays, Navigator &navigator, ScenePicker &picker,
               std::function<ProjectionSetting()> projection);

    void resize(int viewWidth, int viewHeight);
    // After a load: input goes to the scene, near photographs and frames hidden.
    void reset();

    InputTarget target() const { return m_target; }
    int lastMouseX() const { return m_lastMouseX; }
    int lastMouseY() const { return m_lastMouseY; }
    SceneToggles &toggles() { return m_toggles; }
    const SceneToggles &toggles() const { return m_toggles; }

    void keyPress(QKeyEvent *event);
    void keyRelease(QKeyEvent *event);
    void mousePress(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    void mouseRelease(QMouseEvent *event);
    void mouseDoubleClick(QMouseEvent *event);
    void wheel(QWheelEvent *event);

signals:
    // The user chose photograph `id` of the active collection (-1 and -2:
    // the current one) in the scene.
    void photoChosen(int id);
    // Ctrl+click at (x, y) of the view, y from the top.
    void searchRequested(int x, int y);
    void searchCleared();
    void cursorHint(Qt::CursorShape shape);
    // The mouse went onto bar `bar`: its collection is the one to navigate.
    void barEntered(int bar);
    void neighbourRequested(PhotoNeighbours::Direction direction);
    void reloadRequested(bool withModel);
    void goToRequested(QString longLat);
    void timeFilterToggled();

private:
    // Whether a bar took the event.
    bool pressOnBars(int x, int y, int button);
    bool moveOnBars(int x, int y, int buttons);
    // A toggle or command key; false for any other key.
    bool commandKey(int key);
    bool overlayKey(int key);
    void arrowKey(int key);
    int viewY(const QMouseEvent *event) const;

    ScenePhotos &photos;
    SceneOverlays &overlays;
    Navigator &navigator;
    ScenePicker &picker;
    std::function<ProjectionSetting()> projection;
    int viewWidth = 0;
    int viewHeight = 0;
    InputTarget m_target = InputTarget::BottomBar;
    int m_lastMouseX = 0;
    int m_lastMouseY = 0;
    // Where the button went down; draggedAway once the mouse left it.
    static constexpr int draggedAway = -1000000;
    int pressX = draggedAway;
    int pressY = draggedAway;
    SceneToggles m_toggles;
};
