#include <GL/glew.h>

#include "scene_renderer.h"

#include "PhotoGeoSearch.h"
#include "PhotoPointSearch.h"
#include "touch_camera_controller.h"

#include <Controller.h>
#include <HttpRequest.h>
#include <dataset/MFileSource.h>
#include <dataset/MHttpSource.h>
#include <dataset/TimeFilter.h>
#include <dataset/lumifoldIndexRead.h>
#include <models/PolyModel3D.h>
#include <models/TessaryModel3D.h>
#include <photos/collection/ImageCollectionRenderer.h>
#include <photos/images/ImageToken.h>
#include <photos/collection/OutlineList.h>
#include <photos/cache/PCController.h>
#include <photos/bars/PlaceholderTexture.h>
#include <photos/bars/ThumbnailBarLists.h>
#include <photos/overlays/minimap.h>
#include <photos/overlays/slider.h>
#include <shell/GlobalOptions.h>
#include <korm/Box3.h>

#include <GL/glu.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr float drawnFieldOfView = 48.0f;
constexpr float cameraStep = 0.01f;
constexpr float keyMove = 5.0f;
// The mouse is kept this far from the view's edges when measuring drags.
constexpr int dragMargin = 15;
constexpr int noTimeFilter = 9;
// The bars enlarge the thumbnail of the photograph under the mouse.
constexpr bool previewOnHover = true;
// A press and release this close together is a click, not a drag.
constexpr int clickSlack = 5;

float diagonal(const korm::Box3f &box)
{
    return korm::norm(box.max - box.min);
}

// x when y is strictly smaller, else y; then z unless it is strictly smaller.
float largestSide(const korm::Box3f &box)
{
    const float dx = box.max.x - box.min.x, dy = box.max.y - box.min.y, dz = box.max.z - box.min.z;
    const float xy = dy < dx ? dx : dy;
    return dz < xy ? xy : dz;
}

int clampToView(int value, int size)
{
    if (value <= dragMargin)
        return dragMargin;
    if (value >= size - dragMargin)
        return size - dragMargin;
    return value;
}

}

scene_renderer &scene_renderer::instance()
{
    static scene_renderer renderer;
    return renderer;
}

scene_renderer::scene_renderer()
    : m_minimapWidget(std::make_unique<minimap>(true)), m_navigationSlider(std::make_unique<slider>(true))
{
    qRegisterMetaType<korm::Shotf>("korm::Shotf");
    refineTimer.setSingleShot(true);
    connect(&refineTimer, &QTimer::timeout, this, &scene_renderer::redraw);
    // Both live as long as this object: connected once, not at every load.
    connect(m_minimapWidget.get(), &minimap::nearest_shot, this, &scene_renderer::set_destination_camera);
    connect(m_minimapWidget.get(), &minimap::dragging, this, &scene_renderer::on_minimap_dragging);
    // A map picture downloaded while the view rests is shown at once.
    connect(m_minimapWidget.get(), &minimap::pictureChanged, this, &scene_renderer::redraw);
    connect(m_navigationSlider.get(), &slider::key_pressed, this, &scene_renderer::move_slider);
}

scene_renderer::~scene_renderer()
{
    // The view or the application normally ended the photo pipeline already.
    // Without an application its contexts can no longer be destroyed, and the
    // process is ending: they are left to it.
    if (QCoreApplication::instance())
        releasePhotoPipeline();
    else
        (void)m_cacheController.release();
    delete m_timeFilter;
    delete m_cameraController;
    delete m_model;
    delete source;
}

void scene_renderer::init(int width, int height, QOpenGLWidget *widget)
{
    // The overlays learn the size here as well: a view's first resize may come later.
    resize(width, height);
    glWidget = widget;
    m_nearPlane = 0;
    m_farPlane = 0;
    // Photo textures live in contexts that share with the view's, and the
    // workers hold reads open: all of it ends while the application still runs.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &scene_renderer::releasePhotoPipeline,
                Qt::UniqueConnection);
    // Its contexts share with the view's: the pipeline goes with the view.
    if (widget)
        connect(widget, &QObject::destroyed, this, [this, widget] {
            releasePhotoPipeline();
            if (glWidget == widget)
                glWidget = nullptr;
        });
}

void scene_renderer::resize(int width, int height)
{
    viewWidth = width;
    viewHeight = height;
    thumbnailBars.resize(width, height, GlobalOptions::barHeights);
    m_minimapWidget->resize(width, height);
    m_navigationSlider->resize(width, height);
}

// ---- Dataset lifecycle ----------------------------------------------------

void scene_renderer::open(const QString &path)
{
    m_modelLoaded = false;
    datasetPath = path;
    startSource(true);
}

void scene_renderer::reload_images(bool load_3d_model)
{
    startSource(load_3d_model);
}

void scene_renderer::reload_images()
{
    reload_images(false);
}

void scene_renderer::closeDataset()
{
    delete m_timeFilter;
    m_timeFilter = nullptr;
    m_navigationSlider->releaseTexture();
    // A map picture arriving now would belong to the closed dataset.
    m_minimapWidget->cancelDownload();
    stopPhotoCaches();
}

void scene_renderer::startSource(bool load_3d_model)
{
    emit stop();
    closeDataset();
    delete source;
    if (tessary::isHttpUrl(datasetPath)) {
        source = new MHttpSource(datasetPath);
    } else {
        QDir::setCurrent(datasetPath);
        source = new MFileSource(datasetPath);
    }
    if (!source->exists()) {
        reportMissingSource();
        return;
    }
    load3dModel = load_3d_model;
    connect(source, &MDataSource::loaded, this, &scene_renderer::load);
    source->load();
}

void scene_renderer::reportMissingSource()
{
    emit error(tr("Source not found"), tr("The selected source does not exist!"));
}

void scene_renderer::load(char *xmlData, int xmlDataSize)
{
    // A download that failed hands over no bytes: the dataset could not be
    // fetched, which is a missing source, not a malformed index. A local file
    // that cannot be read goes on to the reader, which reports it.
    if (!xmlData && qobject_cast<MHttpSource *>(source)) {
        reportMissingSource();
        return;
    }
    emit stop();
    emit set_progress_bar(0);
    m_showNearImages = false;
    m_timeFilterActive = false;

    lumifoldIndexRead reader;
    connect(&reader, &lumifoldIndexRead::error, this, &scene_renderer::error);
    deleteBarsAndRenderers();
    m_activeCollection = -1;
    if (!reader.readIndex(xmlData, xmlDataSize, datasetPath))
        return;

    clearPendingInput();
    m_inputTarget = 2;
    barsAnimating = false;
    m_showNearFrames = false;
    m_fieldOfView = GlobalOptions::fieldOfView;

    createCacheController();
    GlobalOptions::speed = 1.0f;
    GlobalOptions::sceneBackgroundKind = 0;
    GlobalOptions::sceneBackgroundVertices.clear();
    emit set_progress_bar(25);

    createBarsAndRenderers(reader);
    emit set_progress_bar(30);

    if (load3dModel)
        loadModel(reader.modelPath);
    emit set_progress_bar(40);

    destination = GlobalOptions::startCamera;
    delete m_cameraController;
    m_cameraController = nullptr;
    emit set_progress_bar(50);

    fillCollections(reader);
    emit set_progress_bar(60);

    loadMinimap(reader);
    emit set_progress_bar(70);

    m_cameraController = new touch_camera_controller(destination, cameraStep, false);
    m_viewState = 0;
    m_sceneExtent = activeExtent();
    emit set_progress_bar(75);

    emit currCameraChanged(m_cameraController->current());
    activateNearestPhoto();
    preparePhotoRenderers();
    emit set_progress_bar(80);

    prepare_background();
    showMinimapAndSlider();
    emit set_progress_bar(85);

    buildNeighbours();
    emit set_progress_bar(90);

    buildTimeFilter();
    timeVisibility.clear();
    m_timeFilterActive = false;
    clearFoundPhotos();
    emit restore_time_filter_slider(noTimeFilter);
    emit set_progress_bar(95);

    printCurrentPhotoTexts();
    emit set_progress_bar(99);
    emit loaded();
}

void scene_renderer::loadModel(const QString &path)
{
    delete m_model;
    m_model = nullptr;
    if (path == QLatin1String("multi_model")) {
        m_modelLoaded = false;
        return;
    }
    if (path.endsWith(QLatin1String(".tessary"), Qt::CaseInsensitive)) {
        m_model = new TessaryModel3D;
        if (m_model->load(path)) {
            m_model->prepare(glWidget);
            m_modelLoaded = true;
        }
    } else {
        m_model = new PolyModel3D;
        m_modelLoaded = m_model->load(path);
    }
    // Models read over HTTP arrive after the load has finished.
    connect(m_model, &Model3D::headerLoaded, this, &scene_renderer::redraw);
    qDebug().noquote() << "loading model " + path;
}

void scene_renderer::clearPendingInput()
{
    moveForward = moveBackward = moveLeft = moveRight = 0;
    wheelMove = dragX = dragY = 0;
}

void scene_renderer::prepare_background()
{
}

float scene_renderer::activeExtent() const
{
    korm::Box3f box;
    if (const ImageCollectionRenderer *renderer = activeRenderer())
        for (const korm::Shotf &shot : renderer->shots())
            box.add(shot.viewpoint);
    return diagonal(box);
}

// The dates of the active renderer's photographs, whichever collections of
// its bar they come from.
void scene_renderer::buildTimeFilter()
{
    delete m_timeFilter;
    m_timeFilter = nullptr;
    m_collectionTimeText.clear();
    const ImageCollectionRenderer *renderer = activeRenderer();
    if (!renderer)
        return;
    QStringList times;
    for (const PhotoInfo &info : renderer->photoInfos())
        times.append(info.time);
    m_timeFilter = new TimeFilter(times, renderer->photoCount(), timeFilterSteps);
    m_collectionTimeText = currentFilterDate();
}

QString scene_renderer::currentFilterDate() const
{
    return m_timeFilter->currentTime().toString(Qt::TextDate);
}

// ---- Photo parts ----------------------------------------------------------

ImageCollectionRenderer *scene_renderer::activeRenderer() const
{
    return m_activeCollection == 0 || m_activeCollection == 1 ? collectionRenderers[m_activeCollection].get() : nullptr;
}

int scene_renderer::currentPhoto() const
{
    const ImageCollectionRenderer *renderer = activeRenderer();
    return renderer ? renderer->current() : -1;
}

void scene_renderer::stopPhotoCaches()
{
    if (m_cacheController)
        m_cacheController->stopAndFlush();
}

void scene_renderer::releasePhotoPipeline()
{
    m_cacheController.reset();
}

// The controller goes first: it refers to the renderers' tokens.
void scene_renderer::deleteBarsAndRenderers()
{
    m_cacheController.reset();
    thumbnailBars.clear();
    for (auto &renderer : collectionRenderers)
        renderer.reset();
    nearList.clear();
    neighbours.clear();
}

void scene_renderer::createCacheController()
{
    m_cacheController = std::make_unique<PCController>();
    m_cacheController->init(GlobalOptions::ramUsageMB, GlobalOptions::gpuUsageMB, glWidget);
    // A texture that arrives while the view rests is shown at once.
    connect(m_cacheController.get(), &PCController::texturesChanged, this, &scene_renderer::redraw);
}

void scene_renderer::createBarsAndRenderers(const lumifoldIndexRead &index)
{
    for (const ImageCollection &collection : index.collections) {
        const int bar = collection.thumbnailBarPosition();
        if (!thumbnailBars.bar(bar)) {
            createBar(bar);
            collectionRenderers[bar] = std::make_unique<ImageCollectionRenderer>();
        }
    }
}

void scene_renderer::createBar(int bar)
{
    ThumbnailBar *created = thumbnailBars.create(bar, viewWidth, viewHeight, GlobalOptions::barHeights[bar]);
    connect(created, &ThumbnailBar::focusOutside, this, &scene_renderer::setCursorNormal);
    connect(created, &ThumbnailBar::mouseOverThumbnail, this, &scene_renderer::setCursorPreDrag);
    connect(created, &ThumbnailBar::mouseOverResize, this, &scene_renderer::setCursorVResize);
    connect(created, &ThumbnailBar::dragging, this, &scene_renderer::setCursorDrag);
    connect(created, &ThumbnailBar::draggingStopped, this, &scene_renderer::setCursorPreDrag);
}

// Photographs of the bottom group first, then those of the top group: the
// cache controller numbers them in that order.
void scene_renderer::fillCollections(const lumifoldIndexRead &index)
{
    preparePlaceholder();
    for (int bar = 0; bar < 2; ++bar)
        if (thumbnailBars.bar(bar))
            setUpBar(bar, index);
    for (int bar = 0; bar < 2; ++bar) {
        if (!collectionRenderers[bar])
            continue;
        for (const ImageCollection &collection : index.collections)
            if (collection.thumbnailBarPosition() == bar)
                addPhotos(bar, collection);
    }
    ImageCollectionRenderer *bottom = collectionRenderers[0].get();
    ImageCollectionRenderer *top = collectionRenderers[1].get();
    if (bottom && top) {
        top->link(bottom);
        bottom->link(top);
        m_cacheController->setCollectionBOffset(bottom->photoCount());
    }
    for (int bar = 0; bar < 2; ++bar)
        if (collectionRenderers[bar])
            connectCollection(bar);
    m_activeCollection = bottom ? 0 : (top ? 1 : -1);
}

// The picture of thumbnails whose photograph has not arrived yet; without a
// view there is nothing to draw it in.
void scene_renderer::preparePlaceholder()
{
    if (!glWidget || !glWidget->context())
        return;
    glWidget->makeCurrent();
    ThumbnailBar::setPlaceholderTexture(PlaceholderTexture::ensure(tr("Loading\nimage...")));
    Thumbnail::cannotLoadTexture = PlaceholderTexture::cannotLoad();
}

// The bar shows the photographs of its renderer, which are numbered as they
// are added below.
void scene_renderer::setUpBar(int bar, const lumifoldIndexRead &index)
{
    ThumbnailBarLists lists;
    for (const ImageCollection &collection : index.collections)
        if (collection.thumbnailBarPosition() == bar)
            lists.add(collection);
    thumbnailBars.bar(bar)->setup(lists.photoCount(), lists.order(), lists.sems());
}

// Each photograph keeps its own image, thumbnail, sem and texts: they are
// found at the position of its shot element, which shots that cannot be
// projected leave behind.
void scene_renderer::addPhotos(int bar, const ImageCollection &collection)
{
    ImageCollectionRenderer &renderer = *collectionRenderers[bar];
    ThumbnailBar *thumbnails = thumbnailBars.bar(bar);
    const std::array<float, 4> &color = collection.shotColor();
    renderer.setFrameletsScale(collection.frameletsScale());
    renderer.setShotColor(color[0], color[1], color[2], color[3]);
    const float reliability = collection.projectionReliability();
    renderer.setProjectionReliability(reliability > 0.01f ? reliability : 0.5f);
    for (int i = 0; i < collection.shotCount(); ++i) {
        const int at = collection.shotPosition(i);
        renderer.addPhoto(collection.imageAt(at), collection.thumbnailAt(at), collection.shot(i), collection.depth(i),
                          collection.sem(at),
                          {collection.time(at), collection.longitude(at), collection.latitude(at), collection.altitude(at)});
        const int photo = renderer.photoCount() - 1;
        ImageToken *thumbnail = renderer.thumbnailToken(photo);
        thumbnails->thumbnail(photo)->setPicture(thumbnail);
        m_cacheController->addPhoto(thumbnail, renderer.imageToken(photo));
    }
}

void scene_renderer::connectCollection(int bar)
{
    ImageCollectionRenderer *renderer = collectionRenderers[bar].get();
    ThumbnailBar *thumbnails = thumbnailBars.bar(bar);
    PCController *cache = m_cacheController.get();
    const bool bottom = bar == ThumbnailBars::bottom;
    connect(thumbnails, &ThumbnailBar::currentChanged, renderer, &ImageCollectionRenderer::setActive);
    connect(thumbnails, &ThumbnailBar::currentChanged, this, &scene_renderer::set_destination_camera);
    connect(thumbnails, &ThumbnailBar::emphasizedChanged, cache,
            bottom ? &PCController::forceVisibleLoRes_A : &PCController::forceVisibleLoRes_B);
    connect(thumbnails, &ThumbnailBar::thumbnailsVisibilityChanged, cache,
            bottom ? &PCController::setImagesPriorities_A : &PCController::setImagesPriorities_B);
    connect(renderer, &ImageCollectionRenderer::activeChanged, cache,
            bottom ? &PCController::forceVisibleHiRes_A : &PCController::forceVisibleHiRes_B);
    connect(renderer, &ImageCollectionRenderer::currentChanged, thumbnails, &ThumbnailBar::setCurrent);
    connect(renderer, &ImageCollectionRenderer::highlightedChanged, thumbnails, &ThumbnailBar::setEmphasized);
    connect(renderer, &ImageCollectionRenderer::previewRequested, thumbnails, &ThumbnailBar::setEmphasizedPreview);
    connect(this, &scene_renderer::currCameraChanged, renderer,
            qOverload<korm::Shotf>(&ImageCollectionRenderer::setCurrent));
}

// The renderers have made the photograph nearest to the camera current; the
// active one becomes the chosen photograph, and the camera moves onto it.
void scene_renderer::activateNearestPhoto()
{
    ImageCollectionRenderer *renderer = activeRenderer();
    if (!renderer)
        return;
    renderer->setActive(renderer->current());
    set_destination_camera(renderer->active());
}

void scene_renderer::preparePhotoRenderers()
{
    if (ImageCollectionRenderer *renderer = activeRenderer())
        emit renderer->previewRequested(false);
    if (glWidget && glWidget->context()) {
        glWidget->makeCurrent();
        OutlineList::ensure();
    }
}

void scene_renderer::buildNeighbours()
{
    neighbours.clear();
    const ImageCollectionRenderer *renderer = activeRenderer();
    if (!renderer)
        return;
    std::vector<int> sems(std::size_t(renderer->photoCount()));
    for (int i = 0; i < renderer->photoCount(); ++i)
        sems[std::size_t(i)] = renderer->sem(i);
    neighbours = PhotoNeighbours::build(renderer->shots(), sems);
}

void scene_renderer::printCurrentPhotoTexts()
{
    const int current = currentPhoto();
    print_image_time(current);
    print_gps_data(current);
}

// ---- Minimap and navigation pad -------------------------------------------

// The first collection of the active bar: the active renderer numbers its
// photographs first, as the minimap does.
void scene_renderer::loadMinimap(const lumifoldIndexRead &index)
{
    int collection = -1;
    for (int i = 0; i < index.collectionCount() && collection < 0; ++i)
        if (index.collection(i).thumbnailBarPosition() == m_activeCollection)
            collection = i;
    m_minimapWidget->loadFromDescription(index, collection);
}

void scene_renderer::showMinimapAndSlider()
{
    m_minimapWidget->setVisible(true);
    m_navigationSlider->initialise();
}

void scene_renderer::drawMinimap()
{
    if (!m_minimapWidget->isVisible())
        return;
    const ImageCollectionRenderer *renderer = activeRenderer();
    int nearest = -1;
    if (m_cameraController) {
        const korm::Shotf camera = m_cameraController->current();
        m_minimapWidget->setViewCamera(camera);
        if (renderer)
            nearest = renderer->nearestPhoto(camera);
    }
    if (dimmedCollection() >= 0 && dimmedCollection() == m_activeCollection)
        m_minimapWidget->draw(nearest, 1.0f, true, brightPhotos());
    else
        m_minimapWidget->draw(nearest, 1.0f, true);
}

void scene_renderer::drawNavigationSlider()
{
    m_navigationSlider->draw(0.7f);
}

bool scene_renderer::pressOnOverlays(int x, int y)
{
    if (m_minimapWidget->mousePress(x, y))
        m_inputTarget = 3;
    else if (m_navigationSlider->mousePress(x, y))
        m_inputTarget = 4;
    else
        return false;
    m_viewState = 0;
    return true;
}

bool scene_renderer::moveOverOverlays(int x, int y)
{
    if (m_minimapWidget->mouseMove(x, y))
        m_inputTarget = 3;
    else if (m_navigationSlider->mouseMove(x, y))
        m_inputTarget = 4;
    else
        return false;
    return true;
}

bool scene_renderer::releaseOnOverlays(int x, int y)
{
    if (m_inputTarget == 3)
        m_minimapWidget->mouseRelease(x, y);
    else if (m_inputTarget == 4)
        m_navigationSlider->mouseRelease(x, y);
    else
        return false;
    return true;
}

bool scene_renderer::doubleClickOnMinimap(int x, int y)
{
    if (m_inputTarget != 3)
        return false;
    m_minimapWidget->mouseDoubleClick(x, y);
    return true;
}

bool scene_renderer::overlayKey(int key)
{
    switch (key) {
    case Qt::Key_M:
        m_minimapWidget->setVisible(!m_minimapWidget->isVisible());
        return true;
    case Qt::Key_F3:
        // The places come from the other source at the reload.
        m_minimapWidget->toggleCameraMode();
        reload_images(true);
        return true;
    case Qt::Key_F5:
    case Qt::Key_F6:
        m_minimapWidget->setAnchoredTop(key == Qt::Key_F6);
        m_navigationSlider->setAnchoredTop(key == Qt::Key_F6);
        resize(viewWidth, viewHeight);
        return true;
    default:
        return false;
    }
}

void scene_renderer::updateBarsAnimating()
{
    barsAnimating = thumbnailBars.animationStep();
}

// Both bars are shown. The time filter and a point search hold photographs of
// one collection: they dim only that collection's bar.
void scene_renderer::drawThumbnailBars()
{
    thumbnailBars.draw(dimmedCollection(), brightPhotos());
}

int scene_renderer::dimmedCollection() const
{
    if (m_foundCollection >= 0)
        return m_foundCollection;
    return m_timeFilterActive ? m_activeCollection : -1;
}

const std::vector<int> &scene_renderer::brightPhotos() const
{
    return m_foundCollection >= 0 ? m_foundPhotos : timeVisibility;
}

void scene_renderer::drawPhotos()
{
    ImageCollectionRenderer *renderer = activeRenderer();
    if (!renderer)
        return;
    const int current = renderer->current();
    // Photographs are translucent overlays: the depth buffer keeps the model
    // alone, which a pick then tests the frames against.
    glDepthMask(GL_FALSE);
    if (m_showNearImages) {
        const std::size_t n = nearList.size();
        for (std::size_t i = 0; i < n; ++i) {
            const float alpha = float(i) / float(n) * 0.7f;
            if (alpha > 0.4f && nearList[i] != current)
                renderer->drawPhotoInScene(nearList[i], alpha, false);
        }
    }
    renderer->drawPhotoInScene(renderer->highlighted(), 0.7f, false);
    renderer->drawPhotoInScene(current, 1.0f, false);
    if (m_showNearFrames)
        buildNearList(true, false);
    glDepthMask(GL_TRUE);
}

void scene_renderer::drawPhotoView()
{
    if (ImageCollectionRenderer *renderer = activeRenderer())
        renderer->drawPhotoFlat(renderer->current(), panX, panY, m_viewState == 3 ? 4.0f : 2.0f);
}

// Farthest first, the current photograph last; of two at the same distance
// the larger id comes first.
void scene_renderer::buildNearList(bool drawFrames, bool pick)
{
    ImageCollectionRenderer *renderer = activeRenderer();
    nearList.clear();
    if (!renderer)
        return;
    const int n = renderer->photoCount();
    const int current = renderer->current();
    nearList.resize(std::size_t(n));
    for (int id = 0; id < n; ++id)
        nearList[std::size_t(id)] = id;
    std::sort(nearList.begin(), nearList.end(), [current](int a, int b) {
        const int da = std::abs(a - current), db = std::abs(b - current);
        return da > db || (da == db && a > b);
    });
    if (m_filterByRange)
        nearList.erase(nearList.begin(), nearList.begin() + std::ptrdiff_t(n / 1.5));
    if (!pick || !pickWindow) {
        renderer->drawOutlines(nearList, drawFrames, pick, m_filterByRange);
        return;
    }
    // Only the frames that can cover the picked pixel change what it reads.
    std::vector<int> candidates;
    for (int id : nearList)
        if (pickWindow->mayCover(renderer->frameCorners(id)))
            candidates.push_back(id);
    renderer->drawOutlines(candidates, drawFrames, pick, m_filterByRange);
}

void scene_renderer::set_destination_camera(int id)
{
    ImageCollectionRenderer *renderer = activeRenderer();
    if (m_viewState != 0 || !renderer)
        return;
    const int photo = id == -1 || id == -2 ? renderer->current() : id;
    if (!renderer->contains(photo))
        return;
    destination = renderer->shot(photo);
    renderer->setActive(id);
    m_viewState = 1;
}

void scene_renderer::go_to_id(int idx)
{
    ImageCollectionRenderer *renderer = activeRenderer();
    if (!renderer || !m_cameraController || !renderer->contains(idx))
        return;
    destination = renderer->shot(idx);
    moveToDestination();
}

void scene_renderer::go_to_camera(korm::Shotf camera)
{
    if (!m_cameraController)
        return;
    destination = camera;
    moveToDestination();
}

void scene_renderer::move_slider(int delta)
{
    struct Step {
        float right, forward, up;
    };
    static constexpr Step steps[] = {{0, 0, 0}, {0, keyMove, 0}, {0, -keyMove, 0}, {-keyMove, 0, 0},
                                     {keyMove, 0, 0}, {0, 0, keyMove}, {0, 0, -keyMove}};
    if (delta < 0 || delta > 6 || !m_cameraController)
        return;
    if (delta != 0) {
        const Step &step = steps[delta];
        m_cameraController->move(0, step.right, step.forward, step.up);
        ImageCollectionRenderer *renderer = activeRenderer();
        if (renderer) {
            const int nearest = renderer->nearestPhoto(m_cameraController->current());
            if (nearest != renderer->current())
                set_destination_camera(nearest);
        }
    }
    emit currCameraChanged(m_cameraController->current());
}

void scene_renderer::on_minimap_dragging(int current_id)
{
    emit setCursorPointingHand();
    ImageCollectionRenderer *renderer = activeRenderer();
    if (!renderer)
        return;
    emit renderer->previewRequested(true);
    if (current_id != -1)
        renderer->setHighlighted(current_id);
}

void scene_renderer::moveToDestination()
{
    if (m_animatedMoves) {
        m_cameraController->animateTo(destination, m_sceneExtent);
    } else {
        m_cameraController->set(destination);
        // No frame may follow a jump: the current photograph follows at once.
        emit currCameraChanged(m_cameraController->current());
    }
    printCurrentPhotoTexts();
    m_viewState = 0;
}

void scene_renderer::setRAMcapacity(int sizeMB)
{
    if (m_cacheController)
        m_cacheController->setRamCapacity(sizeMB);
}

void scene_renderer::setGPUcapacity(int sizeMB)
{
    if (m_cacheController)
        m_cacheController->setGpuCapacity(sizeMB);
}

// ---- Navigation requests --------------------------------------------------

// Ids outside the photographs (a negative one as well) leave the texts alone.
void scene_renderer::print_image_time(int id)
{
    const ImageCollectionRenderer *renderer = activeRenderer();
    if (renderer && renderer->contains(id))
        m_imageTimeText = u' ' + renderer->photoInfo(id).time;
}

void scene_renderer::print_gps_data(int id)
{
    const ImageCollectionRenderer *renderer = activeRenderer();
    if (!renderer || !renderer->contains(id))
        return;
    const PhotoInfo &info = renderer->photoInfo(id);
    m_gpsText = QStringLiteral(" Long: ") + info.longitude + QStringLiteral(" Lat: ") + info.latitude +
                QStringLiteral(" Alt: ") + info.altitude;
}

void scene_renderer::go_to(QString dec_long_lat)
{
    const ImageCollectionRenderer *renderer = activeRenderer();
    if (!renderer || renderer->current() < 0)
        return;
    go_to_id(nearestPhotoByLongLat(renderer->photoInfos(), parseLongLat(dec_long_lat), renderer->current()));
}

void scene_renderer::set_time_filter_steps(int st)
{
    timeFilterSteps = st;
}

void scene_renderer::setTimeFilterPosition(int value)
{
    clearFoundPhotos();
    m_timeFilterActive = value != noTimeFilter;
    if (m_timeFilter) {
        if (m_timeFilterActive) {
            m_timeFilter->setSliderPosition(value);
            timeVisibility = m_timeFilter->visiblePhotos();
        } else {
            emit restore_time_filter_slider(noTimeFilter);
        }
        m_collectionTimeText = currentFilterDate();
    }
    emit redraw();
}

// ---- Frame ----------------------------------------------------------------

void scene_renderer::updateCamera()
{
    if (!m_cameraController)
        return;
    switch (m_viewState) {
    case 0:
        if (moveForward != 0) {
            m_cameraController->move(0, 0, moveForward, 0);
            moveForward = 0;
        }
        if (moveBackward != 0) {
            m_cameraController->move(0, 0, -moveBackward, 0);
            moveBackward = 0;
        }
        if (moveRight != 0) {
            m_cameraController->move(0, moveRight, 0, 0);
            moveRight = 0;
        }
        if (moveLeft != 0) {
            m_cameraController->move(0, -moveLeft, 0, 0);
            moveLeft = 0;
        }
        if (wheelMove != 0) {
            m_cameraController->move(0, 0, 0, wheelMove / 10);
            wheelMove = 0;
        }
        if (dragX != 0 || dragY != 0) {
            m_cameraController->move(1, dragX, dragY, 0);
            dragX = dragY = 0;
        }
        m_cameraController->advance();
        emit currCameraChanged(m_cameraController->current());
        break;
    case 1:
        moveToDestination();
        break;
    default:
        updatePhotoView();
        break;
    }
}

// The photograph shown gets its full image first; a drag pans it within
// half the view at zoom 2, three quarters at zoom 4.
void scene_renderer::updatePhotoView()
{
    if (m_cacheController) {
        const int current = currentPhoto();
        m_cacheController->forceVisibleHiRes_A(current);
        m_cacheController->forceVisibleHiRes_B(current);
    }
    const float limit = m_viewState == 2 ? 0.5f : 0.75f;
    const float u = viewWidth > 0 ? dragX * 2 / float(viewWidth) + panX : panX;
    const float v = viewHeight > 0 ? dragY * 2 / float(viewHeight) + panY : panY;
    if (-limit < u && u < limit && -limit < v && v < limit) {
        panX = u;
        panY = v;
    }
    dragX = dragY = 0;
}

void scene_renderer::drawScene()
{
    if (ImageCollectionRenderer *renderer = activeRenderer())
        renderer->setFilter(dimmedCollection() == m_activeCollection, brightPhotos());
    m_fieldOfView = drawnFieldOfView;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    if (m_viewState == 0) {
        // Nothing else turns hidden-surface removal on for the model.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        setProjection();
        setModelview();
        if (m_modelLoaded && m_model)
            m_model->render();
        drawPhotos();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    } else {
        drawPhotoView();
    }
    glPopAttrib();
}

float scene_renderer::largestSceneSide()
{
    const ImageCollectionRenderer *renderer = activeRenderer();
    if (renderer && !renderer->bounds().isEmpty() && largestSide(renderer->bounds()) > 0)
        return largestSide(renderer->bounds());
    korm::Box3f box;
    if (renderer)
        for (const korm::Shotf &shot : renderer->shots())
            box.add(shot.viewpoint);
    if (m_model && m_modelLoaded && m_model->radius() > 0) {
        const korm::Point3f c = m_model->center();
        const float r = m_model->radius();
        box.add(korm::Point3f(c.x - r, c.y - r, c.z - r));
        box.add(korm::Point3f(c.x + r, c.y + r, c.z + r));
    }
    // Nothing to hold yet (no model, or a header still on its way, and at
    // most one camera): a unit box.
    return box.isEmpty() || !(largestSide(box) > 0) ? 1.0f : largestSide(box);
}

void scene_renderer::setProjection()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    m_farPlane = 4 * largestSceneSide();
    // A fixed near plane of 0.00001 leaves a 24-bit depth buffer unable to
    // tell surfaces a few units apart at tens of units; one ten-thousandth of
    // the far plane keeps them apart.
    m_nearPlane = m_farPlane / 10000;
    const double aspect = viewHeight > 0 ? double(viewWidth) / viewHeight : 1.0;
    gluPerspective(m_fieldOfView, aspect, m_nearPlane, m_farPlane);
}

void scene_renderer::setModelview() const
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (!m_cameraController)
        return;
    const korm::Shotf camera = m_cameraController->current();
    // Row-major in korm, column-major in GL.
    glMultMatrixf(camera.rotation.transposed().data());
    glTranslatef(-camera.viewpoint.x, -camera.viewpoint.y, -camera.viewpoint.z);
}

// Every call asks the photo caches whether they are idle, which closes their
// gates: workers that found nothing to do then sleep instead of polling.
bool scene_renderer::needsRepaint()
{
    const bool photosArriving = m_cacheController && !m_cacheController->isIdle();
    reportPhotoProgress();
    const bool streaming = modelStreaming();
    const bool gliding = m_viewState == 1 || (m_cameraController && m_cameraController->animating());
    m_viewMoving = barsAnimating || streaming || gliding;
    return photosArriving || m_viewMoving;
}

// 100 once the current photograph's full image is on the graphics card (or
// given up) and nothing else is loading, 96 before.
void scene_renderer::reportPhotoProgress()
{
    const ImageCollectionRenderer *renderer = activeRenderer();
    if (!m_cacheController || !renderer)
        return;
    const int current = renderer->current();
    const bool done = renderer->contains(current) && renderer->isImageDone(current);
    emit set_progress_bar(done && m_cacheController->isIdle() ? 100 : 96);
}

// Patches still on their way to the GPU show only in later frames. A view
// drawn coarse while it moved is drawn once more when it has come to rest,
// at the finest detail; later frames only stream that cut in.
bool scene_renderer::modelStreaming()
{
    tessary::Controller *patches = tessary::Controller::existing();
    if (!m_modelLoaded || !qobject_cast<TessaryModel3D *>(m_model) || !patches)
        return false;
    const bool streaming = patches->streaming();
    const qint64 refineDelay = patches->refineDelay();
    if (refineDelay == 0)
        return true;
    if (refineDelay > 0)
        refineTimer.start(int(refineDelay));
    return streaming;
}

// ---- Input ----------------------------------------------------------------

void scene_renderer::keyPress(QKeyEvent *event)
{
    if (keyOnBars(event))
        return;
    if (!m_keyboardNavigation)
        return;
    switch (event->key()) {
    case Qt::Key_W:
        moveForward = keyMove;
        break;
    case Qt::Key_S:
        moveBackward = keyMove;
        break;
    case Qt::Key_A:
        moveLeft = keyMove;
        break;
    case Qt::Key_D:
        moveRight = keyMove;
        break;
    case Qt::Key_P:
        if (m_cacheController)
            m_cacheController->setPaused(!m_cacheController->isPaused());
        break;
    default:
        break;
    }
}

void scene_renderer::keyRelease(QKeyEvent *event)
{
    if (overlayKey(event->key()))
        return;
    switch (event->key()) {
    case Qt::Key_Space:
        m_showNearFrames = !m_showNearFrames;
        break;
    case Qt::Key_I:
        m_animatedMoves = !m_animatedMoves;
        break;
    case Qt::Key_N:
        m_showNearImages = !m_showNearImages;
        break;
    case Qt::Key_R:
        reload_images(false);
        break;
    case Qt::Key_T:
        m_showThumbnails = !m_showThumbnails;
        break;
    case Qt::Key_Left:
        goToNeighbour(PhotoNeighbours::Left);
        break;
    case Qt::Key_Up:
        goToNeighbour(PhotoNeighbours::Above);
        break;
    case Qt::Key_Right:
        goToNeighbour(PhotoNeighbours::Right);
        break;
    case Qt::Key_Down:
        goToNeighbour(PhotoNeighbours::Below);
        break;
    case Qt::Key_F1:
        m_clickToGo = !m_clickToGo;
        break;
    case Qt::Key_F2:
        m_filterByRange = !m_filterByRange;
        qDebug().nospace() << "filter by range " << m_filterByRange;
        break;
    case Qt::Key_F4:
        qDebug().nospace() << "current " << currentPhoto();
        break;
    case Qt::Key_F7:
        m_timeFilterActive = !m_timeFilterActive;
        if (!m_timeFilterActive)
            emit restore_time_filter_slider(noTimeFilter);
        break;
    case Qt::Key_F8:
        m_keyboardNavigation = !m_keyboardNavigation;
        break;
    case Qt::Key_F10:
        go_to(QStringLiteral("8.9366 38.96"));
        break;
    case Qt::Key_Escape:
        clearFoundPhotos();
        break;
    default:
        break;
    }
}

void scene_renderer::goToNeighbour(PhotoNeighbours::Direction direction)
{
    const int current = currentPhoto();
    if (current < 0 || std::size_t(current) >= neighbours.size() || !m_cameraController)
        return;
    const int neighbour = neighbours[std::size_t(current)][direction];
    if (neighbour == -1)
        return;
    set_destination_camera(neighbour);
    emit currCameraChanged(m_cameraController->current());
}

void scene_renderer::mousePress(QMouseEvent *event)
{
    if (pressOnBars(event))
        return;
    const int x = int(event->position().x());
    const int y = viewHeight - int(event->position().y());
    if (pressOnOverlays(x, y))
        return;
    m_inputTarget = 2;
    m_lastMouseX = x;
    m_lastMouseY = y;
    pressX = x;
    pressY = y;
}

void scene_renderer::mouseMove(QMouseEvent *event)
{
    if (moveOnBars(event))
        return;
    const int x = int(event->position().x());
    const int y = viewHeight - int(event->position().y());
    if (moveOverOverlays(x, y))
        return;
    if (m_inputTarget != 2)
        emit setCursorNormal();
    m_inputTarget = 2;
    hoverPick(x, y);
    if (const ImageCollectionRenderer *renderer = activeRenderer(); renderer && renderer->highlighted() >= 0)
        thumbnailBars.setEmphasizedPreview(previewOnHover);

    const int dx = x - m_lastMouseX;
    const int dy = y - m_lastMouseY;
    if (event->buttons() & Qt::LeftButton) {
        dragX = float(dx);
        dragY = float(dy);
    }
    if ((event->buttons() & Qt::RightButton) && m_keyboardNavigation) {
        moveForward = float(dy);
        moveRight = float(dx);
    }
    if (event->buttons() != Qt::NoButton && (std::abs(x - pressX) > clickSlack || std::abs(y - pressY) > clickSlack))
        pressX = pressY = draggedAway;
    m_lastMouseX = clampToView(x, viewWidth);
    m_lastMouseY = clampToView(y, viewHeight);
}

void scene_renderer::mouseRelease(QMouseEvent *event)
{
    moveForward = moveBackward = moveLeft = moveRight = 0;
    if (releaseOnBars(event))
        return;
    if (releaseOnOverlays(int(event->position().x()), viewHeight - int(event->position().y())))
        return;
    // A drag looks around; only a click goes to the photograph under the mouse,
    // or with Ctrl finds the photographs that see the model there.
    const bool clicked = pressX != draggedAway;
    if (m_inputTarget == 2 && clicked && (event->modifiers() & Qt::ControlModifier)) {
        emit photosFound(findPhotos(int(event->position().x()), int(event->position().y())));
        return;
    }
    ImageCollectionRenderer *renderer = activeRenderer();
    if (m_inputTarget == 2 && m_clickToGo && clicked && renderer)
        set_destination_camera(renderer->highlighted());
}

void scene_renderer::mouseDoubleClick(QMouseEvent *event)
{
    if (doubleClickOnMinimap(int(event->position().x()), viewHeight - int(event->position().y())))
        return;
    ImageCollectionRenderer *renderer = activeRenderer();
    if (m_inputTarget != 2 || event->button() != Qt::LeftButton || !renderer)
        return;
    emit renderer->previewRequested(false);
    const int highlighted = renderer->highlighted();
    if (highlighted == -2) {
        togglePhotoView();
    } else if (highlighted == -1) {
        renderer->setActive(renderer->current());
        renderer->setActive(renderer->current());
        set_destination_camera(renderer->active());
    } else {
        renderer->setCurrent(highlighted);
        renderer->setActive(highlighted);
        set_destination_camera(highlighted);
    }
}

// Scene, zoomed twice, zoomed four times, and back to the scene centred; a
// pending move stays pending.
void scene_renderer::togglePhotoView()
{
    switch (m_viewState) {
    case 0:
        if (m_cameraController)
            m_cameraController->stopAnimation();
        m_viewState = 2;
        break;
    case 2:
        m_viewState = 3;
        break;
    case 3:
        m_viewState = 0;
        panX = panY = 0;
        break;
    default:
        break;
    }
}

void scene_renderer::wheel(QWheelEvent *event)
{
    if (wheelOnBars(event))
        return;
    if (m_inputTarget == 2 && m_keyboardNavigation)
        wheelMove = float(event->angleDelta().y());
}

// ---- Picking --------------------------------------------------------------

// The photograph under the mouse becomes the highlighted one (-2 for the
// current photograph). The pick draws into the view's framebuffer, which the
// next frame paints over.
void scene_renderer::hoverPick(int x, int y)
{
    ImageCollectionRenderer *renderer = activeRenderer();
    if (!renderer)
        return;
    // The photo views show the current photograph over the whole view.
    if (m_viewState == 2 || m_viewState == 3) {
        renderer->setHighlighted(-2);
        return;
    }
    if (!glWidget || !glWidget->context())
        return;
    glWidget->makeCurrent();
    const int id = pick(x, y);
    renderer->setHighlighted(id == renderer->current() ? -2 : id);
}

int scene_renderer::pick(int x, int y)
{
    // The pixel the pick reads, in the framebuffer's device pixels.
    const qreal ratio = glWidget ? glWidget->devicePixelRatioF() : 1.0;
    const int pixelX = int((x <= 3 ? 0 : x - 2) * ratio);
    const int pixelY = int((y <= 3 ? 0 : y - 2) * ratio);
    glViewport(0, 0, int(viewWidth * ratio), int(viewHeight * ratio));
    setProjection();
    setModelview();
    glPushAttrib(GL_SCISSOR_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(pixelX, pixelY, 1, 1);
    pickWindow = PickWindow::fromCurrentContext(pixelX, pixelY);
    buildNearList(false, true);
    pickWindow.reset();
    GLubyte rgba[4] = {0, 0, 0, 0};
    glReadPixels(pixelX, pixelY, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    return int(rgba[0]) + 256 * int(rgba[1]) + 65536 * int(rgba[2]) - 1;
}

// ---- Photographs that see a point -----------------------------------------

std::vector<int> scene_renderer::findPhotos(int x, int y)
{
    clearFoundPhotos();
    ImageCollectionRenderer *renderer = activeRenderer();
    const bool inView = x >= 0 && x < viewWidth && y >= 0 && y < viewHeight;
    if (!renderer || !m_cameraController || m_viewState != 0 || !inView || !glWidget || !glWidget->context())
        return {};
    const std::optional<SurfaceProbe::Surface> surface = surfaceAt(x, viewHeight - 1 - y);
    if (!surface)
        return {};
    const PhotoPointSearch search(surface->point, surface->normal, m_cameraController->current().viewpoint);
    m_foundPhotos = search.find(renderer->shots(), renderer->projectionDepths());
    m_foundCollection = m_activeCollection;
    if (!m_foundPhotos.empty())
        set_destination_camera(m_foundPhotos.front());
    emit redraw();
    return m_foundPhotos;
}

void scene_renderer::clearFoundPhotos()
{
    m_foundCollection = -1;
    m_foundPhotos.clear();
}

// The projection of the last frame, with the pixel read in device pixels.
std::optional<SurfaceProbe::Surface> scene_renderer::surfaceAt(int x, int y)
{
    glWidget->makeCurrent();
    const qreal ratio = glWidget->devicePixelRatioF();
    glViewport(0, 0, int(viewWidth * ratio), int(viewHeight * ratio));
    setProjection();
    setModelview();
    const SurfaceProbe probe = SurfaceProbe::fromCurrentContext();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    return probe.read(int((x + 0.5) * ratio), int((y + 0.5) * ratio));
}

// ---- Input on the thumbnail bars --------------------------------------------

// Hidden bars take no input: what the user cannot see must not catch the mouse.
bool scene_renderer::pressOnBars(QMouseEvent *event)
{
    if (!m_showThumbnails)
        return false;
    const int bar = thumbnailBars.mousePress(int(event->position().x()), viewHeight - int(event->position().y()),
                                             int(event->button()), viewHeight);
    if (bar < 0)
        return false;
    m_inputTarget = bar;
    m_viewState = 0;
    return true;
}

// The bar under the mouse becomes the input target, and its collection the
// one navigation uses; the bar's height is kept for the next session.
bool scene_renderer::moveOnBars(QMouseEvent *event)
{
    if (!m_showThumbnails)
        return false;
    const int bar = thumbnailBars.mouseMove(int(event->position().x()), viewHeight - int(event->position().y()),
                                            int(event->buttons()), viewHeight, m_inputTarget);
    if (bar < 0)
        return false;
    if (m_inputTarget != bar)
        collectionRenderers[bar]->activateCurrent();
    m_inputTarget = m_activeCollection = bar;
    if (viewHeight > 0)
        GlobalOptions::barHeights[bar] = float(thumbnailBars.bar(bar)->height()) / float(viewHeight);
    return true;
}

bool scene_renderer::releaseOnBars(QMouseEvent *event)
{
    return thumbnailBars.mouseRelease(m_inputTarget, int(event->position().x()),
                                      viewHeight - int(event->position().y()), int(event->button()));
}

// Any delta that is not positive steps back.
bool scene_renderer::wheelOnBars(QWheelEvent *event)
{
    return thumbnailBars.wheel(m_inputTarget, event->angleDelta().y());
}

bool scene_renderer::keyOnBars(QKeyEvent *event)
{
    return thumbnailBars.keyPress(m_inputTarget, event->key());
}
