/*
 * Finds what lies under the mouse by way of the framebuffer. pick() has the near frames drawn with
 * ids as colours and reads one pixel back for hover(), while photosSeeing() takes the depth the
 * last frame left and searches the shots from that surface point. Both set viewport and projection
 * anew, so the setting must be the one the scene was drawn with.
 */
#include <GL/glew.h>

#include "ScenePicker.h"

#include "Navigator.h"
#include "PhotoPointSearch.h"
#include "PickWindow.h"
#include "ScenePhotos.h"
#include "SurfaceProbe.h"

#include <QOpenGLWidget>

void ScenePicker::hover(int x, int y, const ProjectionSetting &setting, bool filterByRange)
{
    ImageCollectionRenderer *renderer = photos.activeRenderer();
    if (!renderer)
        return;
    // The photo views show the current photograph over the whole view.
    if (navigator.inPhotoView()) {
        renderer->setHighlighted(-2);
        return;
    }
    if (!widget || !widget->context())
        return;
    widget->makeCurrent();
    const int id = pick(x, y, setting, filterByRange);
    renderer->setHighlighted(id == renderer->current() ? -2 : id);
}

int ScenePicker::pick(int x, int y, const ProjectionSetting &setting, bool filterByRange)
{
    // The pixel the pick reads, in the framebuffer's device pixels.
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    // Two logical pixels towards the corner, held at 0 near the edge: x = 3 gives 0, x = 10 gives
    // 8, which is device pixel 16 at ratio 2.
    const int pixelX = int((x <= 3 ? 0 : x - 2) * ratio);
    const int pixelY = int((y <= 3 ? 0 : y - 2) * ratio);
    glViewport(0, 0, int(setting.viewWidth * ratio), int(setting.viewHeight * ratio));
    const korm::Shotf camera = navigator.camera();
    const ScopedProjection projection(setting, navigator.hasCamera() ? &camera : nullptr);
    glPushAttrib(GL_SCISSOR_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(pixelX, pixelY, 1, 1);
    // Taken from the context, so viewport and projection must be set before.
    const PickWindow window = PickWindow::fromCurrentContext(pixelX, pixelY);
    photos.drawNearFrames(false, true, filterByRange, &window);
    GLubyte rgba[4] = {0, 0, 0, 0};
    glReadPixels(pixelX, pixelY, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPopAttrib();
    // The colour is read as the id plus one, low byte in red: (45, 1, 0) is 45 + 256 - 1 = 300,
    // and black gives -1.
    return int(rgba[0]) + 256 * int(rgba[1]) + 65536 * int(rgba[2]) - 1;
}

std::optional<std::vector<int>> ScenePicker::photosSeeing(int x, int y, const ProjectionSetting &setting)
{
    const ImageCollectionRenderer *renderer = photos.activeRenderer();
    const bool inView = x >= 0 && x < setting.viewWidth && y >= 0 && y < setting.viewHeight;
    if (!renderer || !navigator.hasCamera() || navigator.viewState() != ViewState::Scene || !inView || !widget ||
        !widget->context())
        return std::nullopt;
    widget->makeCurrent();
    const qreal ratio = widget->devicePixelRatioF();
    glViewport(0, 0, int(setting.viewWidth * ratio), int(setting.viewHeight * ratio));
    const korm::Shotf camera = navigator.camera();
    std::optional<SurfaceProbe::Surface> surface;
    {
        const ScopedProjection projection(setting, &camera);
        // Half a pixel is added before scaling to aim at the middle of the logical pixel: x = 10
        // at ratio 2 reads device pixel 21.
        surface = SurfaceProbe::fromCurrentContext().read(int((x + 0.5) * ratio), int((y + 0.5) * ratio));
    }
    if (!surface)
        return std::nullopt;
    const PhotoPointSearch search(surface->point, surface->normal, camera.viewpoint);
    return search.find(renderer->shots(), renderer->projectionDepths());
}
