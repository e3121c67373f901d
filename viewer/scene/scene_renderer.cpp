#include "scene_renderer.h"

#include <HttpRequest.h>
#include <dataset/MFileSource.h>
#include <dataset/MHttpSource.h>
#include <dataset/lumifoldIndexRead.h>
#include <models/ModelFactory.h>
#include <shell/GlobalOptions.h>

#include <QCoreApplication>
#include <QDir>
#include <QOpenGLWidget>

namespace {

constexpr float drawnFieldOfView = 48.0f;

}

scene_renderer &scene_renderer::instance()
{
    static scene_renderer renderer;
    return renderer;
}

scene_renderer::scene_renderer()
{
    qRegisterMetaType<korm::Shotf>("korm::Shotf");
    refineTimer.setSingleShot(true);
    connect(&refineTimer, &QTimer::timeout, this, &scene_renderer::redraw);
    connectUnits();
}

// Units live as long as this object: connected once, not at every load.
void scene_renderer::connectUnits()
{
    connect(&m_navigator, &Navigator::cameraMoved, this, &scene_renderer::currCameraChanged);
    connect(this, &scene_renderer::currCameraChanged, &m_photos, &ScenePhotos::followCamera);
    // A move asked while the view rests needs a frame to run.
    connect(&m_navigator, &Navigator::frameWanted, this, &scene_renderer::redraw);

    connect(&m_photos, &ScenePhotos::texturesChanged, this, &scene_renderer::redraw);
    // The texts tell of the photograph on screen, wherever the camera took it.
    connect(&m_photos, &ScenePhotos::currentPhotoChanged, this, &scene_renderer::printCurrentPhotoTexts);
    connect(&m_photos, &ScenePhotos::photoChosen, this, &scene_renderer::set_destination_camera);
    connect(&m_photos, &ScenePhotos::cursorHint, this, &scene_renderer::emitCursor);

    connect(&m_overlays, &SceneOverlays::photoChosen, this, &scene_renderer::set_destination_camera);
    connect(&m_overlays, &SceneOverlays::photoHovered, this, &scene_renderer::on_minimap_dragging);
    // A map picture downloaded while the view rests is shown at once.
    connect(&m_overlays, &SceneOverlays::changed, this, &scene_renderer::redraw);
    connect(&m_overlays, &SceneOverlays::padPressed, this, &scene_renderer::move_slider);

    connect(&m_input, &SceneInput::photoChosen, this, &scene_renderer::set_destination_camera);
    connect(&m_input, &SceneInput::searchRequested, this, &scene_renderer::announceFound);
    connect(&m_input, &SceneInput::searchCleared, &m_filter, &PhotoFilter::clearFound);
    connect(&m_input, &SceneInput::cursorHint, this, &scene_renderer::emitCursor);
    connect(&m_input, &SceneInput::barEntered, this, &scene_renderer::activateCollection);
    connect(&m_input, &SceneInput::neighbourRequested, this,
            [this](PhotoNeighbours::Direction direction) { moves.goToNeighbour(direction); });
    connect(&m_input, &SceneInput::reloadRequested, this, qOverload<bool>(&scene_renderer::reload_images));
    connect(&m_input, &SceneInput::goToRequested, this, &scene_renderer::go_to);
    connect(&m_input, &SceneInput::timeFilterToggled, &m_filter, &PhotoFilter::toggle);

    connect(&m_filter, &PhotoFilter::restoreSlider, this, &scene_renderer::restore_time_filter_slider);
}

scene_renderer::~scene_renderer()
{
    // The view or the application normally ended the photo pipeline already.
    if (QCoreApplication::instance())
        releasePhotoPipeline();
    else
        m_photos.abandonCaches();
}

void scene_renderer::init(int width, int height, QOpenGLWidget *widget)
{
    // The overlays learn the size here as well: a view's first resize may come later.
    resize(width, height);
    glWidget = widget;
    picker.setWidget(widget);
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
            if (glWidget == widget) {
                glWidget = nullptr;
                picker.setWidget(nullptr);
            }
        });
}

void scene_renderer::resize(int width, int height)
{
    viewWidth = width;
    viewHeight = height;
    m_photos.bars().resize(width, height, GlobalOptions::barHeights);
    m_overlays.resize(width, height);
    m_input.resize(width, height);
}

void scene_renderer::open(const QString &path)
{
    keptView.reset();
    startSource(path, true);
}

// A reload keeps the view where it is, on the same collection.
void scene_renderer::reload_images(bool load_3d_model)
{
    if (m_navigator.hasCamera() && m_photos.activeCollection() >= 0)
        keptView = KeptView{m_navigator.camera(), m_photos.activeCollection()};
    startSource(datasetPath, load_3d_model);
}

void scene_renderer::closeDataset()
{
    m_filter.clear();
    m_overlays.close();
    m_photos.stopCaches();
}

// The dataset shown stays until the new index has been read: a source that
// is missing, a download that fails or an index that cannot be read leave it
// on screen.
void scene_renderer::startSource(const QString &path, bool load_3d_model)
{
    if (source)
        source->disconnect(this);
    if (tessary::isHttpUrl(path)) {
        source = std::make_unique<MHttpSource>(path);
    } else {
        QDir::setCurrent(path);
        source = std::make_unique<MFileSource>(path);
    }
    if (!source->exists()) {
        reportMissingSource(path);
        return;
    }
    pendingPath = path;
    load3dModel = load_3d_model;
    connect(source.get(), &MDataSource::loaded, this, &scene_renderer::load);
    source->load();
}

void scene_renderer::reportMissingSource(const QString &path)
{
    emit error(tr("Source not found"), tr("The selected source does not exist!") + u'\n' + path);
}

void scene_renderer::load(char *xmlData, int xmlDataSize)
{
    // A download that failed hands over no bytes: the dataset could not be
    // fetched, which is a missing source, not a malformed index. A local file
    // that cannot be read goes on to the reader, which reports it.
    if (!xmlData && dynamic_cast<MHttpSource *>(source.get())) {
        reportMissingSource(pendingPath);
        return;
    }
    lumifoldIndexRead reader;
    connect(&reader, &lumifoldIndexRead::error, this, &scene_renderer::error);
    if (!reader.readIndex(xmlData, xmlDataSize, pendingPath))
        return;
    datasetPath = pendingPath;
    emit stop();
    closeDataset();
    emit set_progress_bar(0);
    m_input.toggles().showNearImages = false;
    m_photos.clear();
    m_navigator.forgetCollections();

    m_navigator.clearPending();
    m_input.reset();
    barsAnimating = false;
    m_fieldOfView = GlobalOptions::fieldOfView;

    m_photos.createCacheController(GlobalOptions::ramUsageMB, GlobalOptions::gpuUsageMB, glWidget);
    GlobalOptions::speed = 1.0f;
    GlobalOptions::sceneBackgroundKind = BackgroundKind::PlainColour;
    GlobalOptions::sceneBackgroundVertices.clear();
    emit set_progress_bar(25);

    m_photos.createBarsAndRenderers(reader, viewWidth, viewHeight, GlobalOptions::barHeights);
    emit set_progress_bar(30);
    if (load3dModel)
        loadModel(reader.modelPath);
    emit set_progress_bar(40);
    emit set_progress_bar(50);
    m_photos.fillCollections(reader, glWidget);
    if (keptView && m_photos.renderer(keptView->bar))
        m_photos.setActiveCollection(keptView->bar);
    emit set_progress_bar(60);
    m_overlays.load(reader, m_photos.activeCollection());
    emit set_progress_bar(70);

    buildNavigation();
    prepare_background();
    m_overlays.show();
    emit set_progress_bar(85);

    followActiveCollection();
    emit set_progress_bar(90);
    const ScenePhotos &photos = m_photos;
    m_filter.build({photos.renderer(0), photos.renderer(1)}, photos.activeCollection());
    emit set_progress_bar(95);

    printCurrentPhotoTexts();
    emit set_progress_bar(99);
    emit loaded();
}

void scene_renderer::loadModel(const QString &path)
{
    m_model = ModelFactory::create(path, glWidget, m_modelLoaded);
    // Models read over HTTP arrive after the load has finished.
    if (m_model)
        connect(m_model.get(), &Model3D::headerLoaded, this, &scene_renderer::redraw);
}

// The camera starts at the dataset's start camera (a reload: where it was);
// the renderers make the photograph nearest to it current (announced before
// it is activated), and a new dataset's camera moves onto it.
void scene_renderer::buildNavigation()
{
    const std::optional<KeptView> kept = std::exchange(keptView, std::nullopt);
    m_navigator.start(kept ? kept->camera : GlobalOptions::startCamera);
    emit set_progress_bar(75);
    emit currCameraChanged(m_navigator.camera());
    if (ImageCollectionRenderer *photos = m_photos.activeRenderer()) {
        photos->setActive(photos->current());
        if (!kept)
            set_destination_camera(photos->active());
    }
    m_photos.prepareRenderers(glWidget);
    emit set_progress_bar(80);
}

void scene_renderer::activateCollection(int bar)
{
    if (bar == m_photos.activeCollection() || !m_photos.renderer(bar))
        return;
    m_photos.setActiveCollection(bar);
    followActiveCollection();
}

// Everything that belongs to a collection switches with it, so that the
// minimap, the arrow keys, the glides and the time filter all speak of the
// photographs navigation now uses.
void scene_renderer::followActiveCollection()
{
    const int bar = m_photos.activeCollection();
    const ImageCollectionRenderer *photos = m_photos.activeRenderer();
    if (!photos)
        return;
    m_navigator.useCollection(bar, photos->shots(), photos->semList());
    m_overlays.showBar(bar);
    m_filter.setActiveBar(bar);
    printCurrentPhotoTexts();
}

void scene_renderer::updateCamera()
{
    m_navigator.update(viewWidth, viewHeight);
    // The photograph shown in the photo views gets its full image first.
    if (m_navigator.inPhotoView())
        m_photos.forceCurrentFullImage();
}

ProjectionSetting scene_renderer::projectionSetting()
{
    Model3D *drawn = m_modelLoaded ? m_model.get() : nullptr;
    return {m_fieldOfView, viewWidth, viewHeight, largestSceneSide(m_photos.activeRenderer(), drawn)};
}

void scene_renderer::drawScene()
{
    if (ImageCollectionRenderer *photos = m_photos.activeRenderer())
        photos->setFilter(m_filter.dimmedCollection() == m_photos.activeCollection(), m_filter.brightPhotos());
    m_fieldOfView = drawnFieldOfView;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    if (m_navigator.inPhotoView()) {
        const float zoom = m_navigator.viewState() == ViewState::PhotoZoom4 ? 4.0f : 2.0f;
        m_photos.drawPhotoView(m_navigator.panX(), m_navigator.panY(), zoom);
    } else {
        // Nothing else turns hidden-surface removal on for the model.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        const korm::Shotf camera = m_navigator.camera();
        const ScopedProjection projection(projectionSetting(), m_navigator.hasCamera() ? &camera : nullptr);
        m_nearPlane = projection.nearPlane();
        m_farPlane = projection.farPlane();
        if (m_modelLoaded && m_model)
            m_model->render();
        m_photos.drawInScene(m_input.toggles());
    }
    glPopAttrib();
}

void scene_renderer::drawMinimap()
{
    std::optional<korm::Shotf> camera;
    int nearest = -1;
    if (m_navigator.hasCamera()) {
        camera = m_navigator.camera();
        if (const ImageCollectionRenderer *photos = m_photos.activeRenderer())
            nearest = photos->nearestPhoto(*camera);
    }
    const bool dimmed = m_filter.dimmedCollection() >= 0 && m_filter.dimmedCollection() == m_photos.activeCollection();
    m_overlays.drawMinimap(camera, nearest, dimmed ? &m_filter.brightPhotos() : nullptr);
}

// Every call asks the photo caches whether they are idle, which closes their
// gates: workers that found nothing to do then sleep instead of polling.
bool scene_renderer::needsRepaint()
{
    const bool photosArriving = !m_photos.cachesIdle();
    if (const int progress = m_photos.progress(); progress >= 0)
        emit set_progress_bar(progress);
    m_viewMoving = barsAnimating || modelStreaming() || m_navigator.moving();
    return photosArriving || m_viewMoving;
}

// Parts still on their way show only in later frames. A view drawn coarse
// while it moved is drawn once more when it has come to rest, at the finest
// detail; later frames only stream that drawing in.
bool scene_renderer::modelStreaming()
{
    if (!m_modelLoaded || !m_model)
        return false;
    qint64 refineDelay = -1;
    const bool streaming = m_model->streaming(refineDelay);
    if (refineDelay == 0)
        return true;
    if (refineDelay > 0)
        refineTimer.start(int(refineDelay));
    return streaming;
}

void scene_renderer::on_minimap_dragging(int current_id)
{
    emit setCursorPointingHand();
    ImageCollectionRenderer *photos = m_photos.activeRenderer();
    if (!photos)
        return;
    emit photos->previewRequested(true);
    if (current_id != -1)
        photos->setHighlighted(current_id);
}

std::vector<int> scene_renderer::findPhotos(int x, int y)
{
    m_filter.clearFound();
    const std::optional<std::vector<int>> found = picker.photosSeeing(x, viewHeight - 1 - y, projectionSetting());
    if (!found)
        return {};
    m_filter.setFound(m_photos.activeCollection(), *found);
    if (!found->empty())
        set_destination_camera(found->front());
    emit redraw();
    return *found;
}

void scene_renderer::setTimeFilterPosition(int value)
{
    m_filter.setSliderPosition(value);
    emit redraw();
}

void scene_renderer::printCurrentPhotoTexts()
{
    const int current = m_photos.currentPhoto();
    print_image_time(current);
    print_gps_data(current);
}

void scene_renderer::emitCursor(Qt::CursorShape shape)
{
    switch (shape) {
    case Qt::SizeVerCursor:
        return emit setCursorVResize();
    case Qt::OpenHandCursor:
        return emit setCursorPreDrag();
    case Qt::ClosedHandCursor:
        return emit setCursorDrag();
    case Qt::PointingHandCursor:
        return emit setCursorPointingHand();
    default:
        return emit setCursorNormal();
    }
}
