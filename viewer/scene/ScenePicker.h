#pragma once
// What lies under a pixel of the view: the photograph whose frame is drawn
// there (the hover pick) and the photographs that see the model there (the
// point search). Both draw or read with the projection of the scene in the
// view's own framebuffer, which the next frame paints over. Pixels count from
// the bottom-left corner in logical pixels; reads happen in device pixels.
#include "ScopedProjection.h"

#include <optional>
#include <vector>

class Navigator;
class QOpenGLWidget;
class ScenePhotos;

class ScenePicker {
public:
    ScenePicker(ScenePhotos &photos, const Navigator &navigator) : photos(photos), navigator(navigator) {}
    void setWidget(QOpenGLWidget *widget) { this->widget = widget; }

    // The photograph under (x, y) becomes the active renderer's highlighted
    // one (-2 for the current photograph, the whole of the photo views).
    void hover(int x, int y, const ProjectionSetting &setting, bool filterByRange);
    // The photograph drawn at (x, y); -1 for none.
    int pick(int x, int y, const ProjectionSetting &setting, bool filterByRange);
    // The active renderer's photographs that see the model drawn at (x, y) in
    // the last frame, best first; no search where no model is drawn there, in
    // the photo views, or outside the view.
    std::optional<std::vector<int>> photosSeeing(int x, int y, const ProjectionSetting &setting);

private:
    ScenePhotos &photos;
    const Navigator &navigator;
    QOpenGLWidget *widget = nullptr;
};
