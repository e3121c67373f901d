#pragma once
// The map in a corner of the view: the dataset's map picture (or a default
// one) seen from above, a blue dot where each photograph was taken, a marker
// for the photograph nearest to the camera and a cone for the camera itself.
// Dragging on it picks the photograph nearest to the mouse; a double-click in
// its zoom corner magnifies it about its centre (not about the current
// photograph, so that the map stays put under a drag that changes it). Places
// are in the dataset's metric frame, from the photographs' cameras or from
// their GPS texts. Mouse positions are view pixels from the left and from the
// bottom.
// GUI thread only; draw() needs the view's context current.
#include "MapPosition.h"
#include "MapView.h"
#include "OverlayDrawing.h"
#include "OverlayTexture.h"
#include "ViewRect.h"

#include <korm/Matrix44.h>
#include <korm/Shot.h>
#include <korm/Box3.h>

#include <HttpRequest.h>

#include <QImage>
#include <QObject>
#include <QRect>

#include <vector>

class MDataSource;
class lumifoldIndexRead;

class minimap : public QObject {
    Q_OBJECT
public:
    explicit minimap(bool anchoredTop);

    // Places and map of collection `collection` of the description (none when
    // there is no such collection). A map picture named by an "http://" URL
    // arrives later; the default picture shows meanwhile.
    // The places of `otherCollection` are kept to be shown instead.
    void loadFromDescription(const lumifoldIndexRead &description, int collection, int otherCollection = -1);
    // The places of the other collection of the description last loaded.
    void showCollection(int collection);
    // A map picture still on its way is not waited for any longer.
    void cancelDownload();
    // A download that transfers nothing for this long fails.
    void setTransferTimeout(int milliseconds) { m_transferTimeout = milliseconds; }

    // A square of a quarter of the view's width in the top or bottom left corner.
    void resize(int viewWidth, int viewHeight);
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    void setAnchoredTop(bool top) { m_anchoredTop = top; }
    // Takes effect at the next loadFromDescription().
    void toggleCameraMode() { m_cameraMode = !m_cameraMode; }
    bool cameraMode() const { return m_cameraMode; }

    // Where the user is, in the model's frame; shown from the next draw on.
    void setViewCamera(const korm::Shotf &camera);

    // Photograph `current` gets the marker when showCurrent; with `visible`
    // only the listed photographs get a dot. Nothing before the first load.
    void draw(int current, float opacity, bool showCurrent);
    void draw(int current, float opacity, bool showCurrent, const std::vector<int> &visible);
    // What draw() puts on the screen; no marks before the first load.
    OverlayDrawing drawing(int current, float opacity, bool showCurrent, const std::vector<int> *visible) const;

    // True when the event is the minimap's: on it while it is shown; a
    // release always is. A pressed move picks, a double-click zooms or picks.
    bool mousePress(int x, int y);
    bool mouseMove(int x, int y);
    bool mouseRelease(int x, int y);
    bool mouseDoubleClick(int x, int y);

    // The photograph whose place is nearest to the view pixel (x, y), which is
    // announced; -1 when there is none (nothing is announced before a load).
    int nearestShot(int x, int y);
    // The pixel of the dataset's map picture at a metric point; (0, 0) when
    // the dataset has no usable map corners.
    QPoint mapPixel(const korm::Point3d &p) const;

    ViewRect rect() const { return m_rect; }
    bool isReady() const { return m_ready; }
    bool isPressed() const { return m_pressed; }
    bool hasMap() const { return m_hasMap; }
    // The picture is the dataset's map, not the default one.
    bool showsMap() const { return m_showsMap; }
    const QImage &image() const { return m_image; }
    QRect cropRect() const { return m_cropRect; }
    const korm::Box3d &extent() const { return m_extent; }
    double zoom() const { return m_zoom; }
    const std::vector<MapPosition> &positions() const { return m_positions; }

    // The picture that shows when the dataset has no usable map.
    static QImage defaultPicture();

signals:
    void nearest_shot(int id);
    void dragging(int id);
    // The picture has changed and the view should be drawn again.
    void pictureChanged();

public slots:
    // The map picture's bytes have arrived (none when reading it failed).
    void image_downloaded(char *mem, int size);

private:
    void loadPicture(const QString &path);
    void showDefaultPicture();
    void dropSource();
    // The shown area and the part of the picture that covers it.
    void makeTexture();
    void addCurrentMarker(OverlayDrawing &drawing, const MapPosition &current) const;
    void addCameraMarker(OverlayDrawing &drawing) const;
    bool inside(int x, int y) const { return m_rect.contains(x, y); }
    // The shown area and its pixels, for drawing and picking alike.
    MapView view() const;

    ViewRect m_rect{0, 0, 256, 256};
    QImage m_image = defaultPicture();
    OverlayTexture m_texture;
    float knobX = 0;
    float knobY = 0;
    bool m_visible = false;
    bool m_hasMap = true;
    bool m_showsMap = false;
    bool m_pressed = false;
    bool m_cameraMode = true;
    bool m_ready = false;
    bool m_anchoredTop;
    double m_zoom = 1.0;
    std::vector<MapPosition> m_positions;
    int shownCollection = -1;
    // The places of the collection kept to be shown instead.
    std::vector<MapPosition> otherPositions;
    int otherCollection = -1;
    korm::Box3d m_extent;
    // Where the picture lies in the shown area.
    OverlayArea m_pictureArea;
    korm::Matrix44d m_transform;
    QRect m_cropRect;
    korm::Point3d bottomMetric;
    korm::Point3d topMetric;
    // The camera in the metric frame: its place and the way it looks.
    bool m_hasViewCamera = false;
    korm::Point3d m_viewPosition;
    korm::Point3d m_viewDirection;
    // The reader of the map picture while it is on its way; a child of this object.
    MDataSource *m_source = nullptr;
    QString m_picturePath;
    int m_transferTimeout = tessary::defaultTransferTimeout;
};
