#include "minimap.h"

#include <photos/images/JpegDecode.h>
#include "MapGeometry.h"
#include "OverlayPainter.h"

#include <dataset/IndexLocation.h>
#include <dataset/MFileSource.h>
#include <dataset/MHttpSource.h>
#include <dataset/PhotoMetadata.h>
#include <dataset/lumifoldIndexRead.h>

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Colour = std::array<float, 4>;

const Colour dotColour{0, 0, 1, 0.7f};
constexpr float dotSize = 4;
const Colour filteredDotColour{0, 0, 1, 1};
constexpr float filteredDotSize = 8;
const Colour markerColour{1, 1, 0, 1};
const Colour gpsMarkerColour{0, 1, 0, 1};
constexpr float gpsMarkerSize = 8;
const Colour gpsHaloColour{1, 1, 0, 0.5f};
const Colour cameraColour{1, 0.35f, 0, 1};
const Colour cameraFarColour{1, 0.35f, 0, 0.25f};
constexpr float cameraSize = 6;
// The current photograph's halo is at most this share of the minimap's width across.
constexpr double largestHaloShare = 0.125;
// The camera's cone is this share of the shown width long, whatever the zoom.
constexpr double cameraConeShare = 0.08;
// Photographs all taken at one place are shown with this much around them.
constexpr double loneMargin = 10.0;
// Zooming in stops past this and starts again from 1.
constexpr double largestZoom = 4.0;
constexpr double zoomStep = 1.5;
// The corner whose double-click zooms is this share of the minimap's side, in
// its bottom-left corner; a tab marks it.
constexpr int zoomCornerParts = 8;
// Only places nearer than this to the mouse are picked.
constexpr double pickRange = 1000000.0;

korm::Point3d toDouble(const korm::Point3f &p)
{
    return {p.x, p.y, p.z};
}

OverlayMark point(double x, double y, const Colour &colour, float size)
{
    OverlayMark mark;
    mark.size = size;
    mark.vertices[0] = {x, y, colour};
    return mark;
}

// Points from `apex` along the unit vector (ux, uy), `length` long and
// `width` wide at its far end.
OverlayMark cone(const korm::Point3d &apex, double ux, double uy, double length, double width, const Colour &near,
                 const Colour &far)
{
    const double nx = uy, ny = -ux;
    const double cx = apex.x + length * ux, cy = apex.y + length * uy;
    OverlayMark mark;
    mark.shape = OverlayMark::Triangle;
    mark.vertices = {OverlayVertex{apex.x, apex.y, near}, OverlayVertex{cx - width / 2 * nx, cy - width / 2 * ny, far},
                     OverlayVertex{cx + width / 2 * nx, cy + width / 2 * ny, far}};
    return mark;
}

bool isJpeg(const char *bytes, int size)
{
    return size >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
}

// The whole picture in the bytes, its format told by the data; null for
// anything else, a JPEG cut short included.
QImage decodeMapPicture(const char *bytes, int size)
{
    if (!bytes || size <= 0)
        return {};
    if (isJpeg(bytes, size))
        return decodeJpeg(reinterpret_cast<const uchar *>(bytes), size);
    return QImage::fromData(QByteArrayView(bytes, size));
}

}

minimap::minimap(bool anchoredTop) : m_anchoredTop(anchoredTop) {}

QImage minimap::defaultPicture()
{
    static const QImage picture(QStringLiteral(":/images/minimap.jpg"));
    return picture;
}

// ---- Loading --------------------------------------------------------------

void minimap::loadFromDescription(const lumifoldIndexRead &description, int collection, int otherCollection)
{
    m_ready = false;
    cancelDownload();
    m_transform = description.modelTransform();
    const korm::Point3d offset = description.metricOffset();
    const auto placesOf = [&](int c) {
        return c >= 0 && c < description.collectionCount()
                   ? mapPositions(description.collection(c), m_transform, offset, m_cameraMode)
                   : std::vector<MapPosition>();
    };
    m_positions = placesOf(collection);
    shownCollection = collection;
    otherPositions = placesOf(otherCollection);
    this->otherCollection = otherCollection;
    // The corners are longitude, latitude pairs in decimal degrees.
    const korm::Point3d &bottom = description.mapBottomCorner(), &top = description.mapTopCorner();
    bottomMetric = degreesToMetric(bottom.x, bottom.y, 0, offset);
    topMetric = degreesToMetric(top.x, top.y, 0, offset);
    m_hasMap = spansArea(bottomMetric, topMetric);
    loadPicture(description.mapImagePath());
    m_ready = true;
}

void minimap::showCollection(int collection)
{
    if (!m_ready || collection < 0 || collection != otherCollection)
        return;
    std::swap(m_positions, otherPositions);
    std::swap(shownCollection, otherCollection);
    makeTexture();
}

void minimap::loadPicture(const QString &path)
{
    m_picturePath = path;
    // Shown until the map is read, and kept when it cannot be.
    showDefaultPicture();
    if (!m_hasMap || path == IndexLocation::unrecognizedSource()) {
        qDebug() << "minimap: loading default";
        return;
    }
    // "https://" too: a relative map path in a dataset read over TLS becomes one.
    if (tessary::isHttpUrl(path, Qt::CaseInsensitive)) {
        auto *http = new MHttpSource(path);
        http->setTransferTimeout(m_transferTimeout);
        m_source = http;
    } else {
        m_source = new MFileSource(path);
    }
    m_source->setSizeLimit(MDataSource::largestPictureBytes);
    m_source->setParent(this);
    connect(m_source, &MDataSource::loaded, this, &minimap::image_downloaded);
    // A local file arrives before this returns, a download from the event loop.
    m_source->load();
}

void minimap::image_downloaded(char *mem, int size)
{
    const std::unique_ptr<char[]> bytes(mem);
    cancelDownload();
    const QImage picture = decodeMapPicture(bytes.get(), size);
    if (picture.isNull()) {
        qDebug().noquote() << "minimap: " + m_picturePath + " is not a usable picture, loading default";
        return;
    }
    m_image = picture;
    m_showsMap = true;
    makeTexture();
}

// The reader goes with its network manager and reply; it may be the sender
// of the signal being handled, so it goes once control is back in the event loop.
void minimap::cancelDownload()
{
    if (!m_source)
        return;
    m_source->disconnect(this);
    m_source->deleteLater();
    m_source = nullptr;
}

void minimap::showDefaultPicture()
{
    m_image = defaultPicture();
    m_showsMap = false;
    makeTexture();
}

void minimap::makeTexture()
{
    korm::Box3d places;
    for (const MapPosition &entry : m_positions)
        places.add(entry.position);
    if (places.isEmpty())
        places.add(korm::Point3d());
    const double diagonal = places.diagonal();
    const bool onMap = m_showsMap && bottomMetric != korm::Point3d();
    m_extent = widened(places, diagonal > 0 ? (onMap ? diagonal / 4 : diagonal / 10) : loneMargin);
    m_zoom = 1;
    if (onMap) {
        m_cropRect = mapCrop(m_extent, bottomMetric, topMetric, m_image.size());
        m_pictureArea = mapPart(m_extent, bottomMetric, topMetric);
    } else {
        m_cropRect = m_image.rect();
        m_pictureArea = {m_extent.min.x, m_extent.max.x, m_extent.min.y, m_extent.max.y};
    }
    m_texture.setPicture(m_image.copy(m_cropRect));
    emit pictureChanged();
}

QPoint minimap::mapPixel(const korm::Point3d &p) const
{
    return m_hasMap ? ::mapPixel(p, bottomMetric, topMetric, m_image.size()) : QPoint();
}

// ---- Drawing --------------------------------------------------------------

void minimap::resize(int viewWidth, int viewHeight)
{
    const int side = int(viewWidth * 0.25);
    m_rect = {0, m_anchoredTop ? viewHeight - side : 0, side, side};
}

void minimap::setViewCamera(const korm::Shotf &camera)
{
    const korm::Point3d viewpoint = toDouble(camera.viewpoint);
    const korm::Point3d forward = toDouble(camera.viewDirection());
    m_viewPosition = modelToMetric(viewpoint, m_transform);
    m_viewDirection = modelToMetric(viewpoint + forward, m_transform) - m_viewPosition;
    m_hasViewCamera = true;
}

void minimap::draw(int current, float opacity, bool showCurrent)
{
    if (m_ready)
        paintOverlay(drawing(current, opacity, showCurrent, nullptr), m_texture);
}

void minimap::draw(int current, float opacity, bool showCurrent, const std::vector<int> &visible)
{
    if (m_ready)
        paintOverlay(drawing(current, opacity, showCurrent, &visible), m_texture);
}

OverlayDrawing minimap::drawing(int current, float opacity, bool showCurrent, const std::vector<int> *visible) const
{
    OverlayDrawing d;
    d.viewport = m_rect;
    if (!m_ready)
        return d;
    const MapView square = view();
    d.area = square.area();
    d.pictureArea = m_pictureArea;
    d.pictureOpacity = opacity;

    std::vector<bool> shown;
    if (visible) {
        shown.assign(m_positions.empty() ? 0 : std::size_t(m_positions.back().photo) + 1, false);
        for (int id : *visible)
            if (id >= 0 && std::size_t(id) < shown.size())
                shown[std::size_t(id)] = true;
    }
    d.marks.reserve(m_positions.size() + 4);
    for (const MapPosition &entry : m_positions) {
        if (!visible)
            d.marks.push_back(point(entry.position.x, entry.position.y, dotColour, dotSize));
        else if (shown[std::size_t(entry.photo)])
            d.marks.push_back(point(entry.position.x, entry.position.y, filteredDotColour, filteredDotSize));
    }
    // Entries are in photograph order.
    const auto at = std::lower_bound(m_positions.begin(), m_positions.end(), current,
                                     [](const MapPosition &entry, int photo) { return entry.photo < photo; });
    if (showCurrent && at != m_positions.end() && at->photo == current)
        addCurrentMarker(d, *at);
    addCameraMarker(d);
    // A point off the square would show as a part of a dot at its edge, or
    // not at all, as the driver pleases; triangles are cut at the edge.
    d.marks.erase(std::remove_if(d.marks.begin(), d.marks.end(),
                                 [&square](const OverlayMark &mark) {
                                     return mark.shape == OverlayMark::Point &&
                                            !square.shows(mark.vertices[0].x, mark.vertices[0].y);
                                 }),
                  d.marks.end());

    d.cornerTabParts = zoomCornerParts;
    d.showKnob = m_pressed;
    d.knobX = knobX;
    d.knobY = knobY;
    return d;
}

// Seen from the cameras, a cone twice as long as the photograph's depth in
// the way it looks, fading with that length; a photograph looking straight
// down, or placed by GPS, gets a point with a halo as wide as that cone is
// long. The halo stays a marker among the dots: a deep photograph on a
// zoomed map would otherwise cover the map and spill over the view.
void minimap::addCurrentMarker(OverlayDrawing &d, const MapPosition &current) const
{
    const korm::Point3d &a = current.position, &p = current.directionPoint;
    const double l = std::hypot(a.x - p.x, a.y - p.y);
    if (m_cameraMode && l > 0 && std::isfinite(l)) {
        d.marks.push_back(cone(a, (a.x - p.x) / l, (a.y - p.y) / l, 2 * l, 2 * l, markerColour,
                               {markerColour[0], markerColour[1], markerColour[2], float(2 / l)}));
        return;
    }
    d.marks.push_back(point(a.x, a.y, gpsMarkerColour, gpsMarkerSize));
    const double shownWidth = d.area.right - d.area.left;
    if (!(shownWidth > 0))
        return;
    const double across = 2 * korm::norm(a - p) * m_rect.width / shownWidth;
    if (across > 0 && std::isfinite(across))
        d.marks.push_back(point(a.x, a.y, gpsHaloColour,
                                float(std::clamp(across, double(gpsMarkerSize), largestHaloShare * m_rect.width))));
}

// Where the user is, also between photographs: a cone of a fixed size on
// the screen in the way the camera looks, or only its point when it looks
// straight up or down.
void minimap::addCameraMarker(OverlayDrawing &d) const
{
    if (!m_hasViewCamera)
        return;
    const double across = std::hypot(m_viewDirection.x, m_viewDirection.y);
    const double length = korm::norm(m_viewDirection);
    if (length > 0 && across > 1e-6 * length) {
        const double coneLength = cameraConeShare * (d.area.right - d.area.left);
        d.marks.push_back(cone(m_viewPosition, m_viewDirection.x / across, m_viewDirection.y / across, coneLength,
                               coneLength, cameraColour, cameraFarColour));
    }
    d.marks.push_back(point(m_viewPosition.x, m_viewPosition.y, cameraColour, cameraSize));
}

// ---- Mouse ----------------------------------------------------------------

bool minimap::mousePress(int x, int y)
{
    if (!inside(x, y) || !m_visible)
        return false;
    m_pressed = true;
    return true;
}

bool minimap::mouseMove(int x, int y)
{
    if (!inside(x, y) || !m_visible)
        return false;
    if (!m_pressed)
        return true;
    const int id = nearestShot(x, y);
    emit dragging(id);
    knobX = m_rect.squareX(x);
    knobY = m_rect.squareY(y);
    return true;
}

bool minimap::mouseRelease(int, int)
{
    m_pressed = false;
    return true;
}

bool minimap::mouseDoubleClick(int x, int y)
{
    const ViewRect zoomCorner{m_rect.x, m_rect.y, m_rect.width / zoomCornerParts, m_rect.height / zoomCornerParts};
    if (zoomCorner.contains(x, y) && m_visible) {
        m_zoom = m_zoom <= largestZoom ? m_zoom * zoomStep : 1.0;
        return true;
    }
    nearestShot(x, y);
    return inside(x, y) && m_visible;
}

MapView minimap::view() const
{
    return MapView(m_extent, m_zoom, m_rect);
}

int minimap::nearestShot(int x, int y)
{
    if (!m_ready)
        return -1;
    const QPointF at = view().metricAt(x, y);
    const double mx = at.x(), my = at.y();
    int nearest = -1;
    double best = pickRange;
    for (const MapPosition &entry : m_positions) {
        const double distance = std::hypot(entry.position.x - mx, entry.position.y - my);
        if (distance < best) {
            best = distance;
            nearest = entry.photo;
        }
    }
    emit nearest_shot(nearest);
    return nearest;
}
