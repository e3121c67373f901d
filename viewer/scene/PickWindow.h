#pragma once
// The pixel a hover pick reads, with the projection that draws the scene:
// tells cheaply, before anything is drawn, whether a photograph's frame can
// cover that pixel at all. A pick then draws only those few frames, so that
// its cost does not grow with the number of photographs.
#include <korm/Matrix44.h>
#include <korm/Point3.h>

#include <array>

class PickWindow {
public:
    // projection and modelview as OpenGL holds them (column-major); viewport
    // x, y, width, height; the pixel in the same window coordinates.
    PickWindow(const std::array<double, 16> &projection, const std::array<double, 16> &modelview,
               const std::array<int, 4> &viewport, int pixelX, int pixelY);

    // The current matrices and viewport of the GL context.
    static PickWindow fromCurrentContext(int pixelX, int pixelY);

    // False only when the quadrilateral with these world corners certainly
    // misses the pixel: every corner in front of the eye and the pixel
    // outside the box around their projections.
    bool mayCover(const std::array<korm::Point3f, 4> &corners) const;

private:
    korm::Matrix44d toClip;
    std::array<int, 4> viewport;
    double pixelX;
    double pixelY;
};
