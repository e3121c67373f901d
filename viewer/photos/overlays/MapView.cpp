/*
 * Shrinks the extent about its centre by the zoom once, at construction; metricAt and shows then
 * work from that stored area.
 */
#include "MapView.h"

MapView::MapView(const korm::Box3d &extent, double zoom, const ViewRect &viewport) : m_viewport(viewport)
{
    // Zoom 2 turns 0 ... 100 into 25 ... 75; a zoom of 0 or less counts as 1.
    const double scale = zoom > 0 ? 1 / zoom : 1;
    const double cx = (extent.min.x + extent.max.x) / 2, cy = (extent.min.y + extent.max.y) / 2;
    const double halfWidth = (extent.max.x - extent.min.x) / 2 * scale;
    const double halfHeight = (extent.max.y - extent.min.y) / 2 * scale;
    m_area = {cx - halfWidth, cx + halfWidth, cy - halfHeight, cy + halfHeight};
}

QPointF MapView::metricAt(int x, int y) const
{
    const double width = m_area.right - m_area.left, height = m_area.top - m_area.bottom;
    // A viewport without width would divide by zero, so it yields the left edge.
    const double mx = m_viewport.width > 0 ? m_area.left + width / m_viewport.width * (x - m_viewport.x) : m_area.left;
    const double my =
        m_viewport.height > 0 ? m_area.bottom + height / m_viewport.height * (y - m_viewport.y) : m_area.bottom;
    return {mx, my};
}

bool MapView::shows(double x, double y) const
{
    return m_area.left <= x && x <= m_area.right && m_area.bottom <= y && y <= m_area.top;
}
