#pragma once
// What the last frame drew at one pixel of the view, read from its depth
// buffer with the projection that drew it: the world point there and the
// surface's normal. Only the model writes depth (photographs and their frames
// do not), so the point lies on the model. Window coordinates are device
// pixels counted from the bottom-left corner.
#include <korm/Matrix44.h>
#include <korm/Point3.h>

#include <array>
#include <optional>

class SurfaceProbe {
public:
    struct Surface {
        korm::Point3f point;
        // Unit, towards the viewer; zero where the neighbours do not tell.
        korm::Point3f normal;
    };
    // The normal comes from the pixels this far to each side.
    static constexpr int reach = 2;
    static constexpr int side = 2 * reach + 1;
    // The depths of the side x side pixels around the probed one, row by row
    // from the bottom; 1 where nothing was drawn or outside the view.
    using Depths = std::array<float, side * side>;

    // projection and modelview as OpenGL holds them (column-major); viewport
    // x, y, width, height.
    SurfaceProbe(const std::array<double, 16> &projection, const std::array<double, 16> &modelview,
                 const std::array<int, 4> &viewport);
    // The current matrices and viewport of the GL context.
    static SurfaceProbe fromCurrentContext();

    // The world point at window position (x, y) and window depth z (0 near, 1 far).
    korm::Point3d unproject(double x, double y, double z) const;
    // The surface at pixel (x, y) given the depths around it; none where
    // nothing was drawn.
    std::optional<Surface> surfaceAt(int x, int y, const Depths &depths) const;
    // Reads the depths around pixel (x, y) from the current framebuffer.
    std::optional<Surface> read(int x, int y) const;

private:
    korm::Matrix44d fromClip;
    std::array<int, 4> viewport;
};
