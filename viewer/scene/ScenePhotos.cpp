/*
 * Loads the photographs of a dataset, joins bars, renderers and caches by signals, and draws them
 * in each frame. fillCollections() numbers the photographs and hands their tokens on, so the cache
 * controller, the bars and the renderers must exist by then. Afterwards a choice made in a bar
 * travels to its renderer and on to the caches, and the camera's choice travels from a renderer
 * back to its bar. Drawing goes through activeRenderer() and stops where that is null.
 * drawNearFrames() fills the near list that drawInScene() also reads.
 */
#include <GL/glew.h>

#include "ScenePhotos.h"

#include "PickWindow.h"

#include <dataset/lumifoldIndexRead.h>
#include <photos/bars/PlaceholderTexture.h>
#include <photos/bars/ThumbnailBarLists.h>
#include <photos/cache/PCController.h>
#include <photos/collection/OutlineList.h>
#include <photos/images/ImageToken.h>

#include <QOpenGLWidget>

#include <algorithm>
#include <cstdlib>

ScenePhotos::ScenePhotos() = default;

ScenePhotos::~ScenePhotos()
{
    // Members are destroyed in reverse order of declaration, which would take the renderers before
    // the controller declared ahead of them; this reset turns that round.
    m_cacheController.reset();
}

void ScenePhotos::clear()
{
    m_cacheController.reset();
    m_bars.clear();
    for (auto &renderer : renderers)
        renderer.reset();
    nearList.clear();
    // With no active collection activeRenderer() is null, so frames drawn during the load leave
    // the photographs out until fillCollections() picks one.
    m_activeCollection = -1;
}

void ScenePhotos::stopCaches()
{
    if (m_cacheController)
        m_cacheController->stopAndFlush();
}

void ScenePhotos::release()
{
    m_cacheController.reset();
}

// unique_ptr::release() gives the pointer up without deleting it, unlike the reset() used in
// release() above; the member is null afterwards, so the destructor deletes nothing.
void ScenePhotos::abandonCaches()
{
    (void)m_cacheController.release();
}

void ScenePhotos::createCacheController(int ramMB, int gpuMB, QOpenGLWidget *shareWidget)
{
    m_cacheController = std::make_unique<PCController>();
    m_cacheController->init(ramMB, gpuMB, shareWidget);
    connect(m_cacheController.get(), &PCController::texturesChanged, this, &ScenePhotos::texturesChanged);
}

void ScenePhotos::createBarsAndRenderers(const lumifoldIndexRead &index, int viewWidth, int viewHeight,
                                         const std::array<float, 2> &barHeights)
{
    for (const ImageCollection &collection : index.collections) {
        const int bar = collection.thumbnailBarPosition();
        // The first collection of a bar creates bar and renderer, later ones share them. The
        // position indexes arrays of two: it must be 0 or 1.
        if (!m_bars.bar(bar)) {
            createBar(bar, viewWidth, viewHeight, barHeights[std::size_t(bar)]);
            renderers[std::size_t(bar)] = std::make_unique<ImageCollectionRenderer>();
        }
    }
}

void ScenePhotos::createBar(int bar, int viewWidth, int viewHeight, float heightShare)
{
    ThumbnailBar *created = m_bars.create(bar, viewWidth, viewHeight, heightShare);
    connect(created, &ThumbnailBar::focusOutside, this, [this] { emit cursorHint(Qt::ArrowCursor); });
    connect(created, &ThumbnailBar::mouseOverThumbnail, this, [this] { emit cursorHint(Qt::OpenHandCursor); });
    connect(created, &ThumbnailBar::mouseOverResize, this, [this] { emit cursorHint(Qt::SizeVerCursor); });
    connect(created, &ThumbnailBar::dragging, this, [this] { emit cursorHint(Qt::ClosedHandCursor); });
    connect(created, &ThumbnailBar::draggingStopped, this, [this] { emit cursorHint(Qt::OpenHandCursor); });
}

// Photographs of the bottom group first, then those of the top group: the
// cache controller numbers them in that order.
void ScenePhotos::fillCollections(const lumifoldIndexRead &index, QOpenGLWidget *widget)
{
    preparePlaceholder(widget);
    // Bars are set up before photographs are added, because addPhotos() looks up the thumbnail of
    // each new photograph by its number.
    for (int bar = 0; bar < 2; ++bar)
        if (m_bars.bar(bar))
            setUpBar(bar, index);
    for (int bar = 0; bar < 2; ++bar) {
        if (!renderer(bar))
            continue;
        for (const ImageCollection &collection : index.collections)
            if (collection.thumbnailBarPosition() == bar)
                addPhotos(bar, collection);
    }
    ImageCollectionRenderer *bottom = renderer(ThumbnailBars::bottom);
    ImageCollectionRenderer *top = renderer(ThumbnailBars::top);
    if (bottom && top) {
        top->link(bottom);
        bottom->link(top);
        // The bottom group must be complete by now, since its count is the first number of the top
        // group: with 120 at the bottom, 0 to 119 are theirs and the top group starts at 120.
        m_cacheController->setCollectionBOffset(bottom->photoCount());
    }
    for (int bar = 0; bar < 2; ++bar)
        if (renderer(bar))
            connectCollection(bar);
    m_activeCollection = bottom ? ThumbnailBars::bottom : (top ? ThumbnailBars::top : -1);
}

// The picture of thumbnails whose photograph has not arrived yet; without a
// view there is nothing to draw it in.
void ScenePhotos::preparePlaceholder(QOpenGLWidget *widget)
{
    if (!widget || !widget->context())
        return;
    widget->makeCurrent();
    ThumbnailBar::setPlaceholderTexture(PlaceholderTexture::ensure(tr("Loading\nimage...")));
    Thumbnail::cannotLoadTexture = PlaceholderTexture::cannotLoad();
}

// The bar shows the photographs of its renderer, which are numbered as they
// are added below.
void ScenePhotos::setUpBar(int bar, const lumifoldIndexRead &index)
{
    ThumbnailBarLists lists;
    for (const ImageCollection &collection : index.collections)
        if (collection.thumbnailBarPosition() == bar)
            lists.add(collection);
    m_bars.bar(bar)->setup(lists.photoCount(), lists.order(), lists.sems());
}

// Each photograph keeps its own image, thumbnail, sem and texts: they are
// found at the position of its shot element, which shots that cannot be
// projected leave behind.
void ScenePhotos::addPhotos(int bar, const ImageCollection &collection)
{
    ImageCollectionRenderer &photos = *renderer(bar);
    ThumbnailBar *thumbnails = m_bars.bar(bar);
    const std::array<float, 4> &color = collection.shotColor();
    photos.setFrameletsScale(collection.frameletsScale());
    photos.setShotColor(color[0], color[1], color[2], color[3]);
    const float reliability = collection.projectionReliability();
    // A reliability of 0.01 or less is replaced: 0.005 becomes 0.5, while 0.2 stays 0.2.
    photos.setProjectionReliability(reliability > 0.01f ? reliability : 0.5f);
    for (int i = 0; i < collection.shotCount(); ++i) {
        // `i` counts the shots kept, `at` the shot elements. If the second of three elements
        // cannot be projected, i = 1 gives at = 2, and shot(1) and depth(1) belong with
        // imageAt(2).
        const int at = collection.shotPosition(i);
        photos.addPhoto(collection.imageAt(at), collection.thumbnailAt(at), collection.shot(i), collection.depth(i),
                        collection.sem(at),
                        {collection.time(at), collection.longitude(at), collection.latitude(at), collection.altitude(at)});
        // Differs from `i` once a second collection joins the bar: after 40 photographs of the
        // first, i = 0 is photograph 40.
        const int photo = photos.photoCount() - 1;
        ImageToken *thumbnail = photos.thumbnailToken(photo);
        thumbnails->thumbnail(photo)->setPicture(thumbnail);
        m_cacheController->addPhoto(thumbnail, photos.imageToken(photo));
    }
}

void ScenePhotos::connectCollection(int bar)
{
    ImageCollectionRenderer *photos = renderer(bar);
    ThumbnailBar *thumbnails = m_bars.bar(bar);
    PCController *cache = m_cacheController.get();
    const bool bottom = bar == ThumbnailBars::bottom;
    connect(thumbnails, &ThumbnailBar::currentChanged, photos, &ImageCollectionRenderer::setActive);
    connect(thumbnails, &ThumbnailBar::currentChanged, this, &ScenePhotos::photoChosen);
    // The _A slots serve the bottom group and the _B slots the top one; swapped, a number would
    // reach the other group's photograph.
    connect(thumbnails, &ThumbnailBar::emphasizedChanged, cache,
            bottom ? &PCController::forceVisibleLoRes_A : &PCController::forceVisibleLoRes_B);
    connect(thumbnails, &ThumbnailBar::thumbnailsVisibilityChanged, cache,
            bottom ? &PCController::setImagesPriorities_A : &PCController::setImagesPriorities_B);
    connect(photos, &ImageCollectionRenderer::activeChanged, cache,
            bottom ? &PCController::forceVisibleHiRes_A : &PCController::forceVisibleHiRes_B);
    connect(photos, &ImageCollectionRenderer::currentChanged, thumbnails, &ThumbnailBar::setCurrent);
    // followCamera() sets both renderers, so the inactive one may emit too. The active collection
    // is read at each emission, so a later switch needs no reconnecting.
    connect(photos, &ImageCollectionRenderer::currentChanged, this, [this, bar] {
        if (bar == m_activeCollection)
            emit currentPhotoChanged();
    });
    connect(photos, &ImageCollectionRenderer::highlightedChanged, thumbnails, &ThumbnailBar::setEmphasized);
    connect(photos, &ImageCollectionRenderer::previewRequested, thumbnails, &ThumbnailBar::setEmphasizedPreview);
}

void ScenePhotos::followCamera(korm::Shotf camera)
{
    // The inactive renderer follows as well: setActiveCollection() only changes the index, and the
    // collection switched to should already have its nearest photograph.
    for (auto &photos : renderers)
        if (photos)
            photos->setCurrent(camera);
}

void ScenePhotos::prepareRenderers(QOpenGLWidget *widget)
{
    // Emits the renderer's own signal from outside. connectCollection() has wired it to the bar's
    // setEmphasizedPreview(), so the bar hears it only after fillCollections().
    if (ImageCollectionRenderer *photos = activeRenderer())
        emit photos->previewRequested(false);
    if (widget && widget->context()) {
        widget->makeCurrent();
        OutlineList::ensure();
    }
}

ImageCollectionRenderer *ScenePhotos::activeRenderer() const
{
    // The range check keeps -1 away from renderer(), where the cast to size_t would make it a huge
    // index.
    return m_activeCollection == 0 || m_activeCollection == 1 ? renderer(m_activeCollection) : nullptr;
}

int ScenePhotos::currentPhoto() const
{
    const ImageCollectionRenderer *photos = activeRenderer();
    return photos ? photos->current() : -1;
}

// Only the active collection's: the other collection's photograph with the
// same number is another photograph.
void ScenePhotos::forceCurrentFullImage()
{
    if (!m_cacheController)
        return;
    if (m_activeCollection == ThumbnailBars::bottom)
        m_cacheController->forceVisibleHiRes_A(currentPhoto());
    else if (m_activeCollection == ThumbnailBars::top)
        m_cacheController->forceVisibleHiRes_B(currentPhoto());
}

int ScenePhotos::progress() const
{
    const ImageCollectionRenderer *photos = activeRenderer();
    if (!m_cacheController || !photos)
        return -1;
    const int current = photos->current();
    const bool done = photos->contains(current) && photos->isImageDone(current);
    return done && m_cacheController->isIdle() ? 100 : 96;
}

bool ScenePhotos::cachesIdle()
{
    return !m_cacheController || m_cacheController->isIdle();
}

void ScenePhotos::togglePaused()
{
    if (m_cacheController)
        m_cacheController->setPaused(!m_cacheController->isPaused());
}

void ScenePhotos::setRamCapacity(int megabytes)
{
    if (m_cacheController)
        m_cacheController->setRamCapacity(megabytes);
}

void ScenePhotos::setGpuCapacity(int megabytes)
{
    if (m_cacheController)
        m_cacheController->setGpuCapacity(megabytes);
}

void ScenePhotos::drawInScene(const SceneToggles &toggles)
{
    ImageCollectionRenderer *photos = activeRenderer();
    if (!photos)
        return;
    const int current = photos->current();
    // Photographs are translucent overlays: the depth buffer keeps the model
    // alone, which a pick then tests the frames against.
    glDepthMask(GL_FALSE);
    // Uses the list left by the last drawNearFrames() call, from an earlier frame or a pick; the
    // call at the end of this method renews it afterwards.
    if (toggles.showNearImages) {
        const std::size_t n = nearList.size();
        for (std::size_t i = 0; i < n; ++i) {
            // Alpha grows towards the near end of the list. With 100 entries, i = 57 gives 0.399
            // and is skipped, i = 58 gives 0.406 and i = 99 gives 0.693.
            const float alpha = float(i) / float(n) * 0.7f;
            if (alpha > 0.4f && nearList[i] != current)
                photos->drawPhotoInScene(nearList[i], alpha, false);
        }
    }
    photos->drawPhotoInScene(photos->highlighted(), 0.7f, false);
    photos->drawPhotoInScene(current, 1.0f, false);
    if (toggles.showNearFrames)
        drawNearFrames(true, false, toggles.filterByRange, nullptr);
    // glClear obeys the depth mask as well: left off, the next clear would keep this frame's
    // depths.
    glDepthMask(GL_TRUE);
}

void ScenePhotos::drawPhotoView(float panX, float panY, float zoom)
{
    if (ImageCollectionRenderer *photos = activeRenderer())
        photos->drawPhotoFlat(photos->current(), panX, panY, zoom);
}

// Farthest first, the current photograph last; of two at the same distance
// the larger id comes first.
void ScenePhotos::drawNearFrames(bool wireframe, bool pick, bool filterByRange, const PickWindow *window)
{
    ImageCollectionRenderer *photos = activeRenderer();
    nearList.clear();
    if (!photos)
        return;
    const int n = photos->photoCount();
    const int current = photos->current();
    nearList.resize(std::size_t(n));
    for (int id = 0; id < n; ++id)
        nearList[std::size_t(id)] = id;
    // Distance is the difference of ids, not a length in the scene. With 8 photographs and current
    // 5 the order is 0, 1, 2, 7, 3, 6, 4, 5.
    std::sort(nearList.begin(), nearList.end(), [current](int a, int b) {
        const int da = std::abs(a - current), db = std::abs(b - current);
        return da > db || (da == db && a > b);
    });
    // The far end is at the front. The cast rounds down: of 8 entries 5 go and 3 stay, of a single
    // one none goes, so a list with photographs never becomes empty.
    if (filterByRange)
        nearList.erase(nearList.begin(), nearList.begin() + std::ptrdiff_t(n / 1.5));
    if (!window) {
        photos->drawOutlines(nearList, wireframe, pick, filterByRange);
        return;
    }
    // Only the frames that can cover the picked pixel change what it reads.
    std::vector<int> candidates;
    // Candidates keep the order of the near list, so the frame drawn last at the pixel is the same
    // as without this selection.
    for (int id : nearList)
        if (window->mayCover(photos->frameCorners(id)))
            candidates.push_back(id);
    photos->drawOutlines(candidates, wireframe, pick, filterByRange);
}
