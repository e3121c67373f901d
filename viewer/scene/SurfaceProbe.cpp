/*
 * Turns depths of the framebuffer back into a world point and a normal. fromCurrentContext()
 * copies matrices and viewport, so the probe keeps them when the context's change; read() then
 * collects a block of depths and surfaceAt() unprojects the centre and its neighbours. Only those
 * first two need a GL context.
 */
#include <GL/glew.h>

#include "SurfaceProbe.h"

#include <korm/MatrixInverse.h>

#include <algorithm>

namespace {

// The depth buffer is cleared to 1: nothing was drawn there.
bool drawn(float depth) { return depth < 1.0f; }

korm::Point3f toFloat(const korm::Point3d &p) { return {float(p.x), float(p.y), float(p.z)}; }

}

// Projection times modelview takes world points to clip space, so the inverse of that product, in
// that order, leads back.
SurfaceProbe::SurfaceProbe(const std::array<double, 16> &projection, const std::array<double, 16> &modelview,
                           const std::array<int, 4> &viewport)
    : fromClip(korm::inverseLU(korm::Matrix44d::fromColumnMajor(projection.data()) *
                               korm::Matrix44d::fromColumnMajor(modelview.data()))),
      viewport(viewport)
{
}

SurfaceProbe SurfaceProbe::fromCurrentContext()
{
    std::array<double, 16> projection{}, modelview{};
    std::array<int, 4> viewport{};
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return SurfaceProbe(projection, modelview, viewport);
}

korm::Point3d SurfaceProbe::unproject(double x, double y, double z) const
{
    // Maps the viewport to -1..1: in one 800 wide that starts at 0, x = 400 gives 0 and x = 800
    // gives 1. Width and height must not be zero.
    const korm::Point3d ndc(2 * (x - viewport[0]) / viewport[2] - 1, 2 * (y - viewport[1]) / viewport[3] - 1,
                            2 * z - 1);
    return fromClip.project(ndc);
}

// Along each axis the side nearer in space spans the surface: across an edge
// the other side jumps to whatever lies behind.
std::optional<SurfaceProbe::Surface> SurfaceProbe::surfaceAt(int x, int y, const Depths &depths) const
{
    // Offsets run from -reach to reach: (-2, -2) is entry 0, the centre is 2 * 5 + 2 = 12.
    const auto depthAt = [&](int dx, int dy) { return depths[std::size_t((reach + dy) * side + reach + dx)]; };
    const auto pointAt = [&](int dx, int dy) { return unproject(x + dx + 0.5, y + dy + 0.5, depthAt(dx, dy)); };
    if (!drawn(depthAt(0, 0)))
        return std::nullopt;
    const korm::Point3d centre = pointAt(0, 0);
    const auto tangent = [&](int dx, int dy) -> std::optional<korm::Point3d> {
        std::optional<korm::Point3d> best;
        for (int sign : {1, -1}) {
            if (!drawn(depthAt(sign * dx, sign * dy)))
                continue;
            // The sign turns a step to the left or down round, so both candidates point the same
            // way and the normal does not flip with the side chosen.
            const korm::Point3d step = (pointAt(sign * dx, sign * dy) - centre) * double(sign);
            if (!best || korm::norm(step) < korm::norm(*best))
                best = step;
        }
        return best;
    };
    Surface surface{toFloat(centre), {}};
    const std::optional<korm::Point3d> across = tangent(reach, 0), up = tangent(0, reach);
    if (!across || !up)
        return surface;
    // Right across the view, then up it: a counter-clockwise turn on the
    // screen, so the normal points towards the viewer.
    const korm::Point3d normal = korm::cross(*across, *up);
    const double length = korm::norm(normal);
    // Parallel steps have a zero cross product; the normal then stays zero instead of being
    // divided by zero.
    if (length > 0)
        surface.normal = toFloat(normal * (1 / length));
    return surface;
}

std::optional<SurfaceProbe::Surface> SurfaceProbe::read(int x, int y) const
{
    Depths depths;
    depths.fill(1.0f);
    const int left = std::max(x - reach, viewport[0]), right = std::min(x + reach, viewport[0] + viewport[2] - 1);
    const int bottom = std::max(y - reach, viewport[1]), top = std::min(y + reach, viewport[1] + viewport[3] - 1);
    if (left > right || bottom > top)
        return std::nullopt;
    std::array<float, side * side> block{};
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Other code may have changed the pack settings. Row length 0 packs rows as wide as the
    // request, and rows of 4-byte floats need no padding at alignment 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(left, bottom, right - left + 1, top - bottom + 1, GL_DEPTH_COMPONENT, GL_FLOAT, block.data());
    glPopClientAttrib();
    const int width = right - left + 1;
    // The block is packed by its clipped width, the depths by `side`. For x = 0, y = 10 in a
    // viewport starting at 0, 0, columns 0 to 2 are read, and block entry 0 (column 0, row 8) goes
    // to depths entry 2.
    for (int row = bottom; row <= top; ++row)
        for (int column = left; column <= right; ++column)
            depths[std::size_t((row - y + reach) * side + column - x + reach)] =
                block[std::size_t((row - bottom) * width + column - left)];
    return surfaceAt(x, y, depths);
}
