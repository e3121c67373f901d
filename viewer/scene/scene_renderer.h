#pragma once
// The controller of the open dataset. It conducts the units that own the
// scene's parts: the photographs (caches, bars, renderers), the navigator
// (camera and its moves), the overlays (minimap and pad), the input, the
// picker, the photo filter and the information texts. It loads a dataset from
// a path or URL step by step, runs each frame in a fixed order, and turns the
// requests of the main window, the host and the units into their actions.
// GUI thread only.
#include "InfoTexts.h"
#include "Navigator.h"
#include "PhotoFilter.h"
#include "PhotoMoves.h"
#include "SceneInput.h"
#include "SceneOverlays.h"
#include "ScenePhotos.h"
#include "ScenePicker.h"

#include <korm/Shot.h>
#include <photos/collection/ShotMetaType.h>

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class MDataSource;
class Model3D;
class QKeyEvent;
class QMouseEvent;
class QOpenGLWidget;
class QWheelEvent;
class lumifoldIndexRead;

class scene_renderer : public QObject {
    Q_OBJECT
public:
    // The viewer's one renderer, created on first use and destroyed at exit.
    static scene_renderer &instance();

    // Tests make renderers of their own; the viewer uses instance().
    scene_renderer();
    // Does no GL work: the context may be gone.
    ~scene_renderer() override;

    void init(int width, int height, QOpenGLWidget *glWidget);
    void resize(int width, int height);

    void open(const QString &path);
    void closeDataset();

    // One frame, in this order.
    void updateCamera();
    void updateBarsAnimating() { barsAnimating = m_photos.bars().animationStep(); }
    void drawScene();
    // Both bars; the time filter and a point search dim only the bar of the
    // collection they hold photographs of.
    void drawThumbnailBars() { m_photos.bars().draw(m_filter.dimmedCollection(), m_filter.brightPhotos()); }
    void drawMinimap();
    void drawNavigationSlider() { m_overlays.drawPad(); }
    bool needsRepaint();
    // After needsRepaint(): the view itself moves (a glide, a bar gliding, a
    // model refining its cut) and wants every frame, rather than only
    // pictures arriving into a still view.
    bool viewMoving() const { return m_viewMoving; }

    // Input on the view; y is the event's, counted from the top.
    void keyPress(QKeyEvent *event) { m_input.keyPress(event); }
    void keyRelease(QKeyEvent *event) { m_input.keyRelease(event); }
    void mousePress(QMouseEvent *event) { m_input.mousePress(event); }
    void mouseMove(QMouseEvent *event) { m_input.mouseMove(event); }
    void mouseRelease(QMouseEvent *event) { m_input.mouseRelease(event); }
    void mouseDoubleClick(QMouseEvent *event) { m_input.mouseDoubleClick(event); }
    void wheel(QWheelEvent *event) { m_input.wheel(event); }

    // Position 0..9 of the main window's time filter slider; 9 means no filter.
    // Clears the photographs found seeing a point.
    void setTimeFilterPosition(int value);

    // The photographs of the active collection that see the model at (x, y)
    // of the view (y from the top) in the last frame drawn, best first: they
    // stay bright while the others dim, as the time filter dims, until Esc,
    // and the best becomes the destination. None where the view shows no
    // model (the photo views show none).
    std::vector<int> findPhotos(int x, int y);

    QString imageTimeText() const { return texts.imageTime(); }
    QString gpsText() const { return texts.gps(); }
    QString collectionTimeText() const { return m_filter.collectionTimeText(); }
    bool showThumbnails() const { return m_input.toggles().showThumbnails; }
    bool showNearImages() const { return m_input.toggles().showNearImages; }
    bool timeFilterActive() const { return m_filter.active(); }
    void setShowThumbnails(bool show) { m_input.toggles().showThumbnails = show; }
    void setShowNearImages(bool show) { m_input.toggles().showNearImages = show; }

    // The units, for the GL widget and the tests.
    Model3D *model() const { return m_model.get(); }
    bool modelLoaded() const { return m_modelLoaded; }
    const Navigator &navigator() const { return m_navigator; }
    ScenePhotos &photos() { return m_photos; }
    const ScenePhotos &photos() const { return m_photos; }
    const SceneOverlays &overlays() const { return m_overlays; }
    const SceneInput &input() const { return m_input; }
    const PhotoFilter &filter() const { return m_filter; }
    // The projection of the last frame drawn.
    float fieldOfView() const { return m_fieldOfView; }
    float nearPlane() const { return m_nearPlane; }
    float farPlane() const { return m_farPlane; }
    // A frame of finer detail is due once the view has been still a moment.
    bool refinePending() const { return refineTimer.isActive(); }

public slots:
    void setRAMcapacity(int sizeMB) { m_photos.setRamCapacity(sizeMB); }
    void setGPUcapacity(int sizeMB) { m_photos.setGpuCapacity(sizeMB); }
    void print_image_time(int id) { texts.showTime(m_photos.activeRenderer(), id); }
    void print_gps_data(int id) { texts.showGps(m_photos.activeRenderer(), id); }
    void reload_images(bool load_3d_model);
    void reload_images() { reload_images(false); }
    void go_to(QString dec_long_lat) { moves.goToLongLat(dec_long_lat); }
    void go_to_id(int idx) { moves.goToId(idx); }
    // Moves to `camera` as to a photograph: gliding, unless moves jump.
    void go_to_camera(korm::Shotf camera) { m_navigator.moveTo(camera); }
    void set_time_filter_steps(int st) { m_filter.setSteps(st); }
    // The navigation pad's buttons: 1 forward, 2 backward, 3 left, 4 right,
    // 5 up, 6 down, 0 nothing.
    void move_slider(int delta) { moves.padStep(delta); }
    // The minimap is dragged over photograph current_id (-1: none).
    void on_minimap_dragging(int current_id);

signals:
    void redraw();
    void loaded();
    void stop();
    void currCameraChanged(korm::Shotf camera);
    void setCursorNormal();
    void setCursorVResize();
    void setCursorPreDrag();
    void setCursorDrag();
    void setCursorPointingHand();
    void set_progress_bar(int value);
    // A Ctrl+click found these photographs, best first.
    void photosFound(std::vector<int> ids);
    void error(QString title, QString message);
    void restore_time_filter_slider(int value);

protected slots:
    void load(char *xmlData, int xmlDataSize);
    // A background is built only for the sphere kind, which every load resets.
    void prepare_background() {}
    void set_destination_camera(int id) { moves.setDestination(id); }

private:
    void connectUnits();
    // The steps shared by open() and reload_images().
    void startSource(const QString &path, bool load_3d_model);
    void reportMissingSource(const QString &path);
    void loadModel(const QString &path);
    void buildNavigation();
    // Makes collection `bar` the one navigation uses, with all that belongs
    // to it: minimap places, extent, neighbours, time filter.
    void activateCollection(int bar);
    void followActiveCollection();
    void printCurrentPhotoTexts();
    void announceFound(int x, int y) { emit photosFound(findPhotos(x, y)); }
    void emitCursor(Qt::CursorShape shape);
    // The photo caches end before the application's windows and contexts.
    void releasePhotoPipeline() { m_photos.release(); }
    // The model's parts still on their way, or its drawing due to refine now;
    // a refinement due later sets refineTimer.
    bool modelStreaming();
    ProjectionSetting projectionSetting();

    int viewWidth = 0;
    int viewHeight = 0;
    float m_nearPlane = 0;
    float m_farPlane = 0;
    float m_fieldOfView = 0;
    QOpenGLWidget *glWidget = nullptr;
    std::unique_ptr<MDataSource> source;
    std::unique_ptr<Model3D> m_model;
    bool load3dModel = true;
    bool m_modelLoaded = false;
    bool barsAnimating = false;
    bool m_viewMoving = false;
    // The dataset shown, and the one being read in its place.
    QString datasetPath;
    QString pendingPath;
    // What a reload keeps of the view.
    struct KeptView {
        korm::Shotf camera;
        int bar;
    };
    std::optional<KeptView> keptView;
    ScenePhotos m_photos;
    Navigator m_navigator;
    SceneOverlays m_overlays;
    ScenePicker picker{m_photos, m_navigator};
    PhotoMoves moves{m_photos, m_navigator};
    SceneInput m_input{m_photos, m_overlays, m_navigator, picker, [this] { return projectionSetting(); }};
    PhotoFilter m_filter;
    InfoTexts texts;
    // Asks for the frame that refines a still view; single-shot.
    QTimer refineTimer;
};
