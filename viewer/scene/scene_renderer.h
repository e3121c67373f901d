#pragma once
// The controller of the open dataset: it owns the index source, the model, the
// time filter and the navigation camera, loads a dataset from a path or URL,
// draws each frame in a fixed order, turns input on the scene into camera
// moves and keeps the information texts printed over the view. GUI thread only.
#include "PhotoNeighbours.h"
#include "PickWindow.h"
#include "SurfaceProbe.h"

#include <korm/Shot.h>
#include <photos/collection/ShotMetaType.h>
#include <photos/bars/ThumbnailBars.h>

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class ImageCollection;
class ImageCollectionRenderer;
class MDataSource;
class Model3D;
class PCController;
class QKeyEvent;
class QMouseEvent;
class QOpenGLWidget;
class QWheelEvent;
class TimeFilter;
class lumifoldIndexRead;
class minimap;
class slider;
class touch_camera_controller;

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
    void updateBarsAnimating();
    void drawScene();
    void drawThumbnailBars();
    void drawMinimap();
    void drawNavigationSlider();
    bool needsRepaint();
    // After needsRepaint(): the view itself moves (a glide, a bar gliding, a
    // model refining its cut) and wants every frame, rather than only
    // pictures arriving into a still view.
    bool viewMoving() const { return m_viewMoving; }

    // Input on the view; y is the event's, counted from the top.
    void keyPress(QKeyEvent *event);
    void keyRelease(QKeyEvent *event);
    void mousePress(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    void mouseRelease(QMouseEvent *event);
    void mouseDoubleClick(QMouseEvent *event);
    void wheel(QWheelEvent *event);

    // Position 0..9 of the main window's time filter slider; 9 means no filter.
    // Clears the photographs found seeing a point.
    void setTimeFilterPosition(int value);

    // The photographs of the active collection that see the model at (x, y)
    // of the view (y from the top) in the last frame drawn, best first: they
    // stay bright while the others dim, as the time filter dims, until Esc,
    // and the best becomes the destination. None where the view shows no
    // model (the photo views show none).
    std::vector<int> findPhotos(int x, int y);
    void clearFoundPhotos();
    // The collection searched, -1 while no search is shown.
    int foundCollection() const { return m_foundCollection; }
    const std::vector<int> &foundPhotos() const { return m_foundPhotos; }

    QString imageTimeText() const { return m_imageTimeText; }
    QString gpsText() const { return m_gpsText; }
    QString collectionTimeText() const { return m_collectionTimeText; }
    bool showThumbnails() const { return m_showThumbnails; }
    bool showNearImages() const { return m_showNearImages; }
    bool timeFilterActive() const { return m_timeFilterActive; }
    void setShowThumbnails(bool show) { m_showThumbnails = show; }
    void setShowNearImages(bool show) { m_showNearImages = show; }

    // Read access for the GL widget and the tests.
    Model3D *model() const { return m_model; }
    bool modelLoaded() const { return m_modelLoaded; }
    const touch_camera_controller *cameraController() const { return m_cameraController; }
    const TimeFilter *timeFilter() const { return m_timeFilter; }
    float fieldOfView() const { return m_fieldOfView; }
    float nearPlane() const { return m_nearPlane; }
    float farPlane() const { return m_farPlane; }
    float sceneExtent() const { return m_sceneExtent; }
    int viewState() const { return m_viewState; }
    int inputTarget() const { return m_inputTarget; }
    int activeCollection() const { return m_activeCollection; }
    int lastMouseX() const { return m_lastMouseX; }
    int lastMouseY() const { return m_lastMouseY; }
    bool keyboardNavigation() const { return m_keyboardNavigation; }
    bool animatedMoves() const { return m_animatedMoves; }
    bool clickToGo() const { return m_clickToGo; }
    bool filterByRange() const { return m_filterByRange; }
    bool showNearFrames() const { return m_showNearFrames; }
    // The photo view's pan, in halves of the view.
    float photoViewPanX() const { return panX; }
    float photoViewPanY() const { return panY; }
    // A frame of finer detail is due once the view has been still a moment.
    bool refinePending() const { return refineTimer.isActive(); }
    PCController *cacheController() const { return m_cacheController.get(); }
    // The renderer of the bottom (0) or top (1) collection; null when none.
    ImageCollectionRenderer *collectionRenderer(int bar) const { return collectionRenderers[bar].get(); }
    // The bottom (0) or top (1) thumbnail bar; null when none.
    ThumbnailBar *thumbnailBar(int bar) const { return thumbnailBars.bar(bar); }
    // The renderer navigation uses; null without photographs.
    ImageCollectionRenderer *activeRenderer() const;
    const std::vector<PhotoNeighbours::Record> &neighbourTable() const { return neighbours; }
    minimap *minimapWidget() const { return m_minimapWidget.get(); }
    slider *navigationSlider() const { return m_navigationSlider.get(); }

public slots:
    void setRAMcapacity(int sizeMB);
    void setGPUcapacity(int sizeMB);
    void print_image_time(int id);
    void print_gps_data(int id);
    void reload_images(bool load_3d_model);
    void reload_images();
    void go_to(QString dec_long_lat);
    void go_to_id(int idx);
    // Moves to `camera` as to a photograph: gliding, unless moves jump.
    void go_to_camera(korm::Shotf camera);
    void set_time_filter_steps(int st);
    // The navigation pad's buttons: 1 forward, 2 backward, 3 left, 4 right,
    // 5 up, 6 down, 0 nothing.
    void move_slider(int delta);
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
    void prepare_background();
    void set_destination_camera(int id);

private:
    // The steps shared by open() and reload_images().
    void startSource(bool load_3d_model);
    void reportMissingSource();
    void loadModel(const QString &path);
    void clearPendingInput();

    // The photo steps of a load, in their order.
    void stopPhotoCaches();
    void deleteBarsAndRenderers();
    void createCacheController();
    void createBarsAndRenderers(const lumifoldIndexRead &index);
    void createBar(int bar);
    void fillCollections(const lumifoldIndexRead &index);
    void preparePlaceholder();
    void setUpBar(int bar, const lumifoldIndexRead &index);
    void addPhotos(int bar, const ImageCollection &collection);
    void connectCollection(int bar);
    void loadMinimap(const lumifoldIndexRead &index);
    void activateNearestPhoto();
    void preparePhotoRenderers();
    void showMinimapAndSlider();
    void buildNeighbours();
    void printCurrentPhotoTexts();
    void drawPhotos();
    void drawPhotoView();
    // Moves the camera to `destination`, animated or at once, and shows its texts.
    void moveToDestination();
    // Fills nearList by distance from the current photograph and draws the
    // frames of the listed photographs, in picking colours when `pick`.
    void buildNearList(bool drawFrames, bool pick);
    // The active renderer's current photograph; -1 while none is shown.
    int currentPhoto() const;
    // Shows the progress of the current photograph's full image.
    void reportPhotoProgress();
    // The cache controller goes before the application's windows and contexts.
    void releasePhotoPipeline();
    // The Tessary model's patches still on their way, or its cut due to refine now;
    // a refinement due later sets refineTimer.
    bool modelStreaming();

    // Input that falls on a thumbnail bar: whether a bar took it.
    bool pressOnBars(QMouseEvent *event);
    bool moveOnBars(QMouseEvent *event);
    bool releaseOnBars(QMouseEvent *event);
    bool wheelOnBars(QWheelEvent *event);
    bool keyOnBars(QKeyEvent *event);

    // Diagonal of the box around the active renderer's viewpoints.
    float activeExtent() const;
    void buildTimeFilter();

    void goToNeighbour(PhotoNeighbours::Direction direction);
    void togglePhotoView();
    void updatePhotoView();
    void hoverPick(int x, int y);
    // The photograph drawn at (x, y) of the view, y from the bottom; -1 for none.
    int pick(int x, int y);
    // The model's surface drawn at (x, y) of the view, y from the bottom.
    std::optional<SurfaceProbe::Surface> surfaceAt(int x, int y);
    QString currentFilterDate() const;
    // The collection whose photographs dim (-1: none) and those of it that
    // stay bright: the ones found seeing a point, else the time filter's.
    int dimmedCollection() const;
    const std::vector<int> &brightPhotos() const;

    // The minimap and the navigation pad get the mouse before the scene, at
    // (x, y) counted from the bottom: true when one of them took the event.
    bool pressOnOverlays(int x, int y);
    bool moveOverOverlays(int x, int y);
    bool releaseOnOverlays(int x, int y);
    bool doubleClickOnMinimap(int x, int y);
    // Keys M, F3, F5 and F6: true when the key was one of them.
    bool overlayKey(int key);

    // The box the projection must hold: the active renderer's bounds (the
    // other group's cameras) when both groups exist, else its own cameras
    // together with the model.
    float largestSceneSide();
    void setProjection();
    void setModelview() const;

    int viewWidth = 0;
    int viewHeight = 0;
    float m_nearPlane = 0;
    float m_farPlane = 0;
    QOpenGLWidget *glWidget = nullptr;
    MDataSource *source = nullptr;
    std::unique_ptr<PCController> m_cacheController;
    Model3D *m_model = nullptr;
    ThumbnailBars thumbnailBars;
    std::array<std::unique_ptr<ImageCollectionRenderer>, 2> collectionRenderers;
    int m_activeCollection = 0;
    int m_inputTarget = 0;
    int m_lastMouseX = 0;
    int m_lastMouseY = 0;
    // Where the button went down; draggedAway once the mouse left it.
    static constexpr int draggedAway = -1000000;
    int pressX = draggedAway;
    int pressY = draggedAway;
    // Set while a pick draws.
    std::optional<PickWindow> pickWindow;
    touch_camera_controller *m_cameraController = nullptr;
    korm::Shotf destination;
    QString m_imageTimeText = tr("TORVEX Viewer started");
    QString m_gpsText;
    QString m_collectionTimeText;
    float moveForward = 0;
    float moveBackward = 0;
    float moveLeft = 0;
    float moveRight = 0;
    float wheelMove = 0;
    float dragX = 0;
    float dragY = 0;
    std::unique_ptr<minimap> m_minimapWidget;
    std::unique_ptr<slider> m_navigationSlider;
    float panX = 0;
    float panY = 0;
    float m_fieldOfView = 0;
    float m_sceneExtent = 10.0f;
    bool m_showNearFrames = false;
    bool load3dModel = true;
    bool m_modelLoaded = false;
    bool m_showThumbnails = true;
    bool barsAnimating = false;
    bool m_viewMoving = false;
    bool m_showNearImages = false;
    bool m_clickToGo = true;
    bool m_animatedMoves = true;
    bool m_filterByRange = false;
    bool m_keyboardNavigation = false;
    int timeFilterSteps = 10;
    bool m_timeFilterActive = false;
    int m_viewState = 0;
    QString datasetPath;
    std::vector<int> nearList;
    std::vector<PhotoNeighbours::Record> neighbours;
    TimeFilter *m_timeFilter = nullptr;
    std::vector<int> timeVisibility;
    int m_foundCollection = -1;
    std::vector<int> m_foundPhotos;
    // Asks for the frame that refines a still view; single-shot.
    QTimer refineTimer;
};
