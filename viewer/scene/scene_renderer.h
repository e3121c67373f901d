#pragma once
// The controller of the open dataset: it owns the index source, the model, the
// time filter and the navigation camera, loads a dataset from a path or URL,
// draws each frame in a fixed order, turns input on the scene into camera
// moves and keeps the information texts printed over the view. GUI thread only.
#include <dataset/ImageCollection.h>
#include <korm/Shot.h>
#include <photos/ShotMetaType.h>

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

class MDataSource;
class Model3D;
class QKeyEvent;
class QMouseEvent;
class QOpenGLWidget;
class QWheelEvent;
class TimeFilter;
class lumifoldIndexRead;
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

    // Input on the view; y is the event's, counted from the top.
    void keyPress(QKeyEvent *event);
    void keyRelease(QKeyEvent *event);
    void mousePress(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    void mouseRelease(QMouseEvent *event);
    void mouseDoubleClick(QMouseEvent *event);
    void wheel(QWheelEvent *event);

    // Position 0..9 of the main window's time filter slider; 9 means no filter.
    void setTimeFilterPosition(int value);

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
    // A frame of finer detail is due once the view has been still a moment.
    bool refinePending() const { return refineTimer.isActive(); }

public slots:
    void setRAMcapacity(int sizeMB);
    void setGPUcapacity(int sizeMB);
    void print_image_time(int id);
    void print_gps_data(int id);
    void reload_images(bool load_3d_model);
    void reload_images();
    void go_to(QString dec_long_lat);
    void go_to_id(int idx);
    void set_time_filter_steps(int st);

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

    // Steps that belong to the photo parts (cache controller, thumbnail bars,
    // collection renderers, minimap, navigation slider): they do nothing
    // until those parts exist.
    void stopPhotoCaches();
    void deleteBarsAndRenderers();
    void createCacheController();
    void createBarsAndRenderers();
    void fillCollections();
    void loadMinimap();
    void makeNearestPhotoCurrent();
    void preparePhotoRenderers();
    void showMinimapAndSlider();
    void buildNeighbours();
    void printCurrentPhotoTexts();
    void drawPhotos();
    void drawPhotoView();
    // The active renderer's current photograph; -1 while none is shown.
    int currentPhoto() const;
    // The photo caches still loading or a thumbnail bar still moving.
    bool photoCachesBusy();
    // The Tessary model's patches still on their way, or its cut due to refine now;
    // a refinement due later sets refineTimer.
    bool modelStreaming();

    // Which bar navigation starts on: the bottom one when a collection sits
    // there, else the top one; -1 without collections.
    static int firstActiveCollection(const lumifoldIndexRead &index);
    // Diagonal of the box around the viewpoints of the collections on `bar`.
    static float extentOfBar(const lumifoldIndexRead &index, int bar);
    void buildTimeFilter(const lumifoldIndexRead &index);
    QString currentFilterDate() const;

    // The box the projection must hold: that of the active collection's
    // cameras once renderers exist, meanwhile the model's bounds.
    float largestSceneSide();
    void setProjection();
    void setModelview() const;

    int viewWidth = 0;
    int viewHeight = 0;
    float m_nearPlane = 0;
    float m_farPlane = 0;
    QOpenGLWidget *glWidget = nullptr;
    MDataSource *source = nullptr;
    Model3D *m_model = nullptr;
    int m_activeCollection = 0;
    int m_inputTarget = 0;
    int m_lastMouseX = 0;
    int m_lastMouseY = 0;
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
    float panX = 0;
    float panY = 0;
    float m_fieldOfView = 0;
    float m_sceneExtent = 10.0f;
    bool m_showNearFrames = false;
    bool load3dModel = true;
    bool m_modelLoaded = false;
    bool m_showThumbnails = true;
    bool barsAnimating = false;
    bool m_showNearImages = false;
    bool m_clickToGo = true;
    bool m_animatedMoves = true;
    bool m_filterByRange = false;
    bool m_keyboardNavigation = false;
    int timeFilterSteps = 10;
    bool m_timeFilterActive = false;
    int m_viewState = 0;
    QString datasetPath;
    TimeFilter *m_timeFilter = nullptr;
    std::vector<int> timeVisibility;
    // Time and position texts of the active collection's photographs.
    ImageCollection photoTexts;
    // Asks for the frame that refines a still view; single-shot.
    QTimer refineTimer;
};
