#pragma once
// The photographs of the open dataset: the photo cache controller, the bottom
// and top thumbnail bars, the collection renderer of each, which of them
// navigation uses (the active collection) and the list of photographs near the
// current one. Built step by step by a load, drawn every frame. GUI thread.
#include "SceneToggles.h"

#include <photos/bars/ThumbnailBars.h>
#include <photos/collection/ImageCollectionRenderer.h>

#include <QObject>

#include <array>
#include <memory>
#include <vector>

class ImageCollection;
class PCController;
class PickWindow;
class QOpenGLWidget;
class lumifoldIndexRead;

class ScenePhotos : public QObject {
    Q_OBJECT
public:
    ScenePhotos();
    // The cache controller goes first: it refers to the renderers' tokens.
    ~ScenePhotos() override;

    // The steps of a load, in their order.
    void clear();
    void createCacheController(int ramMB, int gpuMB, QOpenGLWidget *shareWidget);
    // Bar b takes barHeights[b] of the view's height.
    void createBarsAndRenderers(const lumifoldIndexRead &index, int viewWidth, int viewHeight,
                                const std::array<float, 2> &barHeights);
    void fillCollections(const lumifoldIndexRead &index, QOpenGLWidget *widget);
    void prepareRenderers(QOpenGLWidget *widget);

    // Stops the workers, keeping what they loaded; release() ends the
    // pipeline, which must happen while its contexts can still be destroyed.
    void stopCaches();
    void release();
    // Without an application the caches' contexts can no longer be destroyed,
    // and the process is ending: they are left to it.
    void abandonCaches();

    PCController *cacheController() const { return m_cacheController.get(); }
    ThumbnailBars &bars() { return m_bars; }
    const ThumbnailBars &bars() const { return m_bars; }
    // The renderer of the bottom (0) or top (1) collection; null when none.
    ImageCollectionRenderer *renderer(int bar) const { return renderers[std::size_t(bar)].get(); }

    // 0 bottom, 1 top, -1 without photographs (or while a load is under way).
    int activeCollection() const { return m_activeCollection; }
    // Makes collection `bar` (which exists) the one navigation uses.
    void setActiveCollection(int bar) { m_activeCollection = bar; }
    // The renderer navigation uses; null without photographs.
    ImageCollectionRenderer *activeRenderer() const;
    // The active renderer's current photograph; -1 while none is shown.
    int currentPhoto() const;

    // The photograph on screen gets its full image before every other one.
    void forceCurrentFullImage();
    // 100 once the current photograph's full image is on the graphics card (or
    // given up) and nothing else loads, 96 before; -1 without photographs.
    int progress() const;
    // Asks the caches whether they rest; idle workers then sleep.
    bool cachesIdle();
    void togglePaused();
    // New budgets in MB; before the first load the next load takes them from the options.
    void setRamCapacity(int megabytes);
    void setGpuCapacity(int megabytes);

    // The current, highlighted and (as the toggles say) near photographs and
    // frames; the photo view shows the current photograph flat.
    void drawInScene(const SceneToggles &toggles);
    void drawPhotoView(float panX, float panY, float zoom);
    // Lists every photograph, farthest from the current one first, and draws
    // their frames (in picking colours when `pick`, only those that can
    // cover the window's pixel when one is given).
    void drawNearFrames(bool wireframe, bool pick, bool filterByRange, const PickWindow *window);

public slots:
    // Each renderer makes the photograph nearest to the camera current.
    void followCamera(korm::Shotf camera);

signals:
    void texturesChanged();
    // A bar's current photograph changed by the user's hand.
    void photoChosen(int id);
    void cursorHint(Qt::CursorShape shape);
    // The active renderer's current photograph was set (again).
    void currentPhotoChanged();

private:
    void createBar(int bar, int viewWidth, int viewHeight, float heightShare);
    void preparePlaceholder(QOpenGLWidget *widget);
    void setUpBar(int bar, const lumifoldIndexRead &index);
    void addPhotos(int bar, const ImageCollection &collection);
    void connectCollection(int bar);

    std::unique_ptr<PCController> m_cacheController;
    ThumbnailBars m_bars;
    std::array<std::unique_ptr<ImageCollectionRenderer>, 2> renderers;
    int m_activeCollection = 0;
    std::vector<int> nearList;
};
