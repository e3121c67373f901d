#include <GL/glew.h>

#include "scene_renderer.h"

#include "PhotoGeoSearch.h"
#include "touch_camera_controller.h"

#include <Controller.h>
#include <dataset/MFileSource.h>
#include <dataset/MHttpSource.h>
#include <dataset/TimeFilter.h>
#include <dataset/lumifoldIndexRead.h>
#include <models/PolyModel3D.h>
#include <models/TessaryModel3D.h>
#include <shell/GlobalOptions.h>
#include <wrap/io_trimesh/Box3f.h>

#include <GL/glu.h>

#include <QDebug>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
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
{
    qRegisterMetaType<korm::Shotf>("korm::Shotf");
    refineTimer.setSingleShot(true);
    connect(&refineTimer, &QTimer::timeout, this, &scene_renderer::redraw);
}

scene_renderer::~scene_renderer()
{
    delete m_timeFilter;
    delete m_cameraController;
    delete m_model;
    delete source;
}

void scene_renderer::init(int width, int height, QOpenGLWidget *widget)
{
    viewWidth = width;
    viewHeight = height;
    glWidget = widget;
    m_nearPlane = 0;
    m_farPlane = 0;
}

void scene_renderer::resize(int width, int height)
{
    viewWidth = width;
    viewHeight = height;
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
    stopPhotoCaches();
}

void scene_renderer::startSource(bool load_3d_model)
{
    emit stop();
    closeDataset();
    delete source;
    if (datasetPath.startsWith(QLatin1String("http://"))) {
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

    createBarsAndRenderers();
    emit set_progress_bar(30);

    if (load3dModel)
        loadModel(reader.modelPath);
    emit set_progress_bar(40);

    destination = GlobalOptions::startCamera;
    delete m_cameraController;
    m_cameraController = nullptr;
    emit set_progress_bar(50);

    fillCollections();
    m_activeCollection = firstActiveCollection(reader);
    emit set_progress_bar(60);

    loadMinimap();
    emit set_progress_bar(70);

    m_cameraController = new touch_camera_controller(destination, cameraStep, false);
    m_viewState = 0;
    m_sceneExtent = extentOfBar(reader, m_activeCollection);
    emit set_progress_bar(75);

    emit currCameraChanged(m_cameraController->current());
    makeNearestPhotoCurrent();
    preparePhotoRenderers();
    emit set_progress_bar(80);

    prepare_background();
    showMinimapAndSlider();
    emit set_progress_bar(85);

    buildNeighbours();
    emit set_progress_bar(90);

    buildTimeFilter(reader);
    timeVisibility.clear();
    m_timeFilterActive = false;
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

int scene_renderer::firstActiveCollection(const lumifoldIndexRead &index)
{
    int active = -1;
    for (const ImageCollection &collection : index.collections) {
        if (collection.thumbnailBarPosition() == 0)
            return 0;
        active = 1;
    }
    return active;
}

float scene_renderer::extentOfBar(const lumifoldIndexRead &index, int bar)
{
    korm::Box3f box;
    for (const ImageCollection &collection : index.collections) {
        if (collection.thumbnailBarPosition() != bar)
            continue;
        for (int i = 0; i < collection.shotCount(); ++i)
            box.add(collection.shot(i).viewpoint);
    }
    return diagonal(box);
}

// The description's collection numbered like the active bar gives the texts
// and the dates; a dataset without one shows no texts and no time filter.
void scene_renderer::buildTimeFilter(const lumifoldIndexRead &index)
{
    delete m_timeFilter;
    m_timeFilter = nullptr;
    photoTexts = ImageCollection();
    m_collectionTimeText.clear();
    if (m_activeCollection < 0 || m_activeCollection >= index.collectionCount())
        return;
    photoTexts = index.collection(m_activeCollection);
    m_timeFilter = new TimeFilter(photoTexts.times(), photoTexts.imageCount(), timeFilterSteps);
    m_collectionTimeText = currentFilterDate();
}

QString scene_renderer::currentFilterDate() const
{
    return m_timeFilter->currentTime().toString(Qt::TextDate);
}

// ---- Photo parts ----------------------------------------------------------
// The cache controller, thumbnail bars, collection renderers, minimap and
// navigation slider come with the photo pipeline; until then there are no
// photographs to show and these steps have nothing to do.

void scene_renderer::stopPhotoCaches() {}
void scene_renderer::deleteBarsAndRenderers() {}
void scene_renderer::createCacheController() {}
void scene_renderer::createBarsAndRenderers() {}
void scene_renderer::fillCollections() {}
void scene_renderer::loadMinimap() {}
void scene_renderer::makeNearestPhotoCurrent() {}
void scene_renderer::preparePhotoRenderers() {}
void scene_renderer::showMinimapAndSlider() {}
void scene_renderer::buildNeighbours() {}
void scene_renderer::printCurrentPhotoTexts() {}
void scene_renderer::drawPhotos() {}
void scene_renderer::drawPhotoView() {}
int scene_renderer::currentPhoto() const { return -1; }
bool scene_renderer::photoCachesBusy() { return false; }
// Moves to a photograph take its camera from the collection renderer.
void scene_renderer::go_to_id(int) {}
void scene_renderer::set_destination_camera(int) {}

void scene_renderer::setRAMcapacity(int) {}
void scene_renderer::setGPUcapacity(int) {}
void scene_renderer::updateBarsAnimating() {}
void scene_renderer::drawThumbnailBars() {}
void scene_renderer::drawMinimap() {}
void scene_renderer::drawNavigationSlider() {}

// ---- Navigation requests --------------------------------------------------

void scene_renderer::print_image_time(int id)
{
    if (id < photoTexts.times().size())
        m_imageTimeText = u' ' + photoTexts.time(id);
}

void scene_renderer::print_gps_data(int id)
{
    if (id < photoTexts.times().size())
        m_gpsText = QStringLiteral(" Long: ") + photoTexts.longitude(id) + QStringLiteral(" Lat: ") +
                    photoTexts.latitude(id) + QStringLiteral(" Alt: ") + photoTexts.altitude(id);
}

void scene_renderer::go_to(QString dec_long_lat)
{
    const int current = currentPhoto();
    if (current < 0)
        return;
    go_to_id(nearestPhotoByLongLat(photoTexts, parseLongLat(dec_long_lat), current));
}

void scene_renderer::set_time_filter_steps(int st)
{
    timeFilterSteps = st;
}

void scene_renderer::setTimeFilterPosition(int value)
{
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
        emit currCameraChanged(m_cameraController->current());
        break;
    case 1:
        if (m_animatedMoves)
            m_cameraController->animateTo(destination, m_sceneExtent);
        else
            m_cameraController->set(destination);
        printCurrentPhotoTexts();
        m_viewState = 0;
        break;
    default:
        // The photo views are entered through the collection renderer.
        break;
    }
}

void scene_renderer::drawScene()
{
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
    korm::Box3f box;
    if (m_model && m_modelLoaded && m_model->radius() > 0) {
        const korm::Point3f c = m_model->center();
        const float r = m_model->radius();
        box.add(korm::Point3f(c.x - r, c.y - r, c.z - r));
        box.add(korm::Point3f(c.x + r, c.y + r, c.z + r));
    }
    // Nothing to hold yet (no model, or a header still on its way): a unit box.
    return box.isEmpty() ? 1.0f : largestSide(box);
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

bool scene_renderer::needsRepaint()
{
    return photoCachesBusy() || modelStreaming();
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
    default:
        break;
    }
}

void scene_renderer::keyRelease(QKeyEvent *event)
{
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
    case Qt::Key_F1:
        m_clickToGo = !m_clickToGo;
        break;
    case Qt::Key_F2:
        m_filterByRange = !m_filterByRange;
        qDebug().nospace() << "filter by range " << m_filterByRange;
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
    default:
        break;
    }
}

void scene_renderer::mousePress(QMouseEvent *event)
{
    m_inputTarget = 2;
    m_lastMouseX = int(event->position().x());
    m_lastMouseY = viewHeight - int(event->position().y());
}

void scene_renderer::mouseMove(QMouseEvent *event)
{
    const int x = int(event->position().x());
    const int y = viewHeight - int(event->position().y());
    if (m_inputTarget != 2)
        emit setCursorNormal();
    m_inputTarget = 2;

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
    m_lastMouseX = clampToView(x, viewWidth);
    m_lastMouseY = clampToView(y, viewHeight);
}

void scene_renderer::mouseRelease(QMouseEvent *)
{
    moveForward = moveBackward = moveLeft = moveRight = 0;
}

// A double-click works on the photograph under the mouse, which the
// collection renderer picks.
void scene_renderer::mouseDoubleClick(QMouseEvent *) {}

void scene_renderer::wheel(QWheelEvent *event)
{
    if (m_inputTarget == 2 && m_keyboardNavigation)
        wheelMove = float(event->angleDelta().y());
}
