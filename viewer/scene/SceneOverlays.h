#pragma once
// The overlays drawn over the view's corners: the minimap and the navigation
// pad. They live as long as the scene renderer; a load gives the minimap the
// dataset's map and the places of the photographs of each bar. Mouse
// positions are view pixels from the left and from the bottom. GUI thread.
#include "InputTarget.h"

#include <korm/Shot.h>

#include <QObject>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class lumifoldIndexRead;
class minimap;
class slider;

class SceneOverlays : public QObject {
    Q_OBJECT
public:
    SceneOverlays();
    ~SceneOverlays() override;

    minimap *minimapWidget() const { return m_minimap.get(); }
    slider *navigationSlider() const { return m_pad.get(); }

    void resize(int viewWidth, int viewHeight);
    // The map and the places of the first collection of each bar; the minimap
    // shows those of bar `activeBar`.
    void load(const lumifoldIndexRead &index, int activeBar);
    void showBar(int bar);
    void show();
    // Textures and downloads of a dataset that is closing.
    void close();

    // The minimap with the camera, the marker of photograph `nearest` and,
    // when `bright` is given, dots for those photographs only.
    void drawMinimap(const std::optional<korm::Shotf> &camera, int nearest, const std::vector<int> *bright);
    void drawPad();

    // The overlay that takes the press or move, if any.
    std::optional<InputTarget> mousePress(int x, int y);
    std::optional<InputTarget> mouseMove(int x, int y);
    // Whether `target` named an overlay, which then took the event.
    bool mouseRelease(InputTarget target, int x, int y);
    bool mouseDoubleClick(InputTarget target, int x, int y);

    void toggleMinimap();
    void toggleCameraMode();
    void anchorTop(bool top, int viewWidth, int viewHeight);

signals:
    // The minimap chose the photograph nearest to where it was dragged or clicked.
    void photoChosen(int id);
    // The minimap is dragged over photograph `id` (-1: none).
    void photoHovered(int id);
    // The pad's button `direction` (1 forward ... 6 down) is pressed.
    void padPressed(int direction);
    // The map picture changed: the view should be drawn again.
    void changed();

private:
    std::unique_ptr<minimap> m_minimap;
    std::unique_ptr<slider> m_pad;
    // The first collection of each bar in the description, -1 for none.
    std::array<int, 2> firstCollection{-1, -1};
};
