/*
 * Tests whether a quadrilateral in the world can cover one pixel, using matrices and a viewport
 * fixed at construction. mayCover projects the four corners to window coordinates and compares the
 * pixel with their bounding box, so it may accept a frame that misses the pixel.
 */
#include <GL/glew.h>

#include "PickWindow.h"

#include <algorithm>
#include <limits>

// The product takes a world point straight to clip space. Adding 0.5 aims at the pixel's centre.
PickWindow::PickWindow(const std::array<double, 16> &projection, const std::array<double, 16> &modelview,
                       const std::array<int, 4> &viewport, int pixelX, int pixelY)
    : toClip(korm::Matrix44d::fromColumnMajor(projection.data()) *
             korm::Matrix44d::fromColumnMajor(modelview.data())),
      viewport(viewport), pixelX(pixelX + 0.5), pixelY(pixelY + 0.5)
{
}

// Needs a GL context current on the calling thread.
PickWindow PickWindow::fromCurrentContext(int pixelX, int pixelY)
{
    std::array<double, 16> projection{}, modelview{};
    std::array<int, 4> viewport{};
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return PickWindow(projection, modelview, viewport, pixelX, pixelY);
}

bool PickWindow::mayCover(const std::array<korm::Point3f, 4> &corners) const
{
    double left = std::numeric_limits<double>::max(), bottom = left;
    double right = -left, top = -left;
    for (const korm::Point3f &corner : corners) {
        double clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = toClip(r, 0) * corner.x + toClip(r, 1) * corner.y + toClip(r, 2) * corner.z + toClip(r, 3);
        // A corner at or behind the eye projects nowhere useful: keep the frame.
        if (!(clip[3] > 0))
            return true;
        // Clip x over w runs from -1 to 1 across the viewport: 0.5 in one 800 wide starting at 0
        // lands at 600.
        const double x = viewport[0] + (clip[0] / clip[3] + 1) * viewport[2] / 2;
        const double y = viewport[1] + (clip[1] / clip[3] + 1) * viewport[3] / 2;
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    // A pixel's worth of slack for the rasteriser's rounding.
    return pixelX >= left - 1 && pixelX <= right + 1 && pixelY >= bottom - 1 && pixelY <= top + 1;
}
