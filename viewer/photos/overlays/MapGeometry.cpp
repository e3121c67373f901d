/*
 * Converts between metric coordinates and the pixels of a map picture. Each function first builds
 * the box of the two corners; mapCrop runs both ends of an area through mapPixel to get the
 * picture part, and mapPart gives the metric rectangle that part covers.
 */
#include "MapGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Growing the box point by point lets either corner hold the larger coordinate.
korm::Box3d cornersBox(const korm::Point3d &bottom, const korm::Point3d &top)
{
    korm::Box3d box;
    box.add(bottom);
    box.add(top);
    return box;
}

}

bool spansArea(const korm::Point3d &bottom, const korm::Point3d &top)
{
    return bottom.x != top.x && bottom.y != top.y;
}

QPoint mapPixel(const korm::Point3d &p, const korm::Point3d &bottom, const korm::Point3d &top, QSize size)
{
    korm::Box3d box = cornersBox(bottom, top);
    box.add(p);
    const double w = size.width(), h = size.height();
    const double sx = w / (box.max.x - box.min.x), sy = h / (box.max.y - box.min.y);
    // Rows count down from the north edge: for 100 x 50 pixels over (0, 0) to (200, 100), the
    // point (50, 80) gives (25, 10). The east edge gives 100, one past the last column.
    return QPoint(int(std::trunc(sx * p.x - sx * box.min.x)), int(std::trunc(-sy * p.y + sy * box.max.y)));
}

korm::Box3d widened(const korm::Box3d &box, double margin)
{
    korm::Box3d wide = box;
    wide.add({box.min.x - margin, box.min.y - margin, box.min.z});
    wide.add({box.max.x + margin, box.max.y + margin, box.max.z});
    return wide;
}

QRect mapCrop(const korm::Box3d &area, const korm::Point3d &bottom, const korm::Point3d &top, QSize size)
{
    const QPoint low = mapPixel(area.min, bottom, top, size);
    const QPoint high = mapPixel(area.max, bottom, top, size);
    const int left = std::clamp(low.x(), 0, size.width() - 1);
    const int topRow = std::clamp(high.y(), 0, size.height() - 1);
    // QRect's second corner is inclusive, hence the - 1: columns 25 to 50 become 25 ... 49.
    return QRect(QPoint(left, topRow), QPoint(std::max(high.x() - 1, left), std::max(low.y() - 1, topRow)));
}

OverlayArea mapPart(const korm::Box3d &area, const korm::Point3d &bottom, const korm::Point3d &top)
{
    const korm::Box3d corners = cornersBox(bottom, top);
    const double left = std::max(area.min.x, corners.min.x), bottomEdge = std::max(area.min.y, corners.min.y);
    // An area beside the map holds none of it.
    return {left, std::max(std::min(area.max.x, corners.max.x), left), bottomEdge,
            std::max(std::min(area.max.y, corners.max.y), bottomEdge)};
}
