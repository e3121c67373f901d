#pragma once
// What the minimap's square shows: an area of the metric frame magnified
// about its centre, so that zooming keeps the middle of the map in the middle
// of the square. Drawing puts this area across the square and picking reads
// view pixels back through it, so a dot is picked where it is drawn.
#include "OverlayDrawing.h"
#include "ViewRect.h"

#include <korm/Box3.h>

#include <QPointF>

class MapView {
public:
    // `extent` seen through `viewport`, `zoom` times magnified (1: all of it).
    MapView(const korm::Box3d &extent, double zoom, const ViewRect &viewport);

    const OverlayArea &area() const { return m_area; }
    const ViewRect &viewport() const { return m_viewport; }
    // The metric x, y under the view pixel (x, y), counted from the
    // viewport's lower-left corner as the pixel's own corner.
    QPointF metricAt(int x, int y) const;
    // Whether the metric x, y shows in the square, its edges included.
    bool shows(double x, double y) const;

private:
    OverlayArea m_area;
    ViewRect m_viewport;
};
