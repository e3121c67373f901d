/*
 * Scatters points over the mesh once, then adds to them photo by photo. The constructor fixes
 * positions and colours; observe projects the points into one photo and records a measurement
 * where the renderer's depth buffer confirms the point. The renderer must still hold the picture
 * drawn with the same camera.
 */
#include "ObservedPoints.h"

#include "SampleRandom.h"

#include <cmath>

ObservedPoints::ObservedPoints(const tessary::InputModel &mesh, int count, quint64 seed)
{
    SampleRandom random(seed * 7919 + 11);
    const int faces = int(mesh.faceCount());
    if (faces == 0)
        return;
    m_points.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // The mesh's cells are all about the same size, so faces are drawn evenly.
        const size_t face = size_t(random.below(faces)) * 3;
        double a = random.unit(), b = random.unit();
        // Folds the far half of the unit square back onto the triangle, which keeps the spread
        // even and the weights non-negative: 0.7 and 0.6 become 0.3 and 0.4, leaving 0.3 for the
        // first corner.
        if (a + b > 1) {
            a = 1 - a;
            b = 1 - b;
        }
        const double weights[3] = {1 - a - b, a, b};
        ObservedPoint point;
        double colour[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const quint32 v = mesh.faces[face + size_t(k)];
            const korm::Point3f &p = mesh.positions[v];
            point.position = point.position + korm::Point3d(p.x, p.y, p.z) * weights[k];
            for (int c = 0; c < 3; ++c)
                colour[c] += mesh.colours[v][size_t(c)] * weights[k];
        }
        for (int c = 0; c < 3; ++c)
            point.colour[size_t(c)] = quint8(std::lround(colour[c]));
        m_points.push_back(point);
    }
}

void ObservedPoints::observe(int image, const SoftwareRenderer &renderer, const korm::Shotd &camera)
{
    const int width = renderer.image().width(), height = renderer.image().height();
    for (ObservedPoint &point : m_points) {
        double x, y, depth;
        if (!SoftwareRenderer::project(camera, point.position, x, y, depth))
            continue;
        // The negated form also rejects NaN coordinates, so the casts to int below give a pixel
        // inside the picture.
        if (!(x >= 0 && y >= 0 && x < width && y < height))
            continue;
        // Visible when the drawn surface there is the point's own, allowing for
        // the depth buffer's precision and the slope of the surface.
        const double drawn = renderer.depthAt(int(x), int(y));
        // At a depth of 20 the two may differ by 0.25.
        if (std::fabs(drawn - depth) <= 0.01 * depth + 0.05)
            point.measurements.push_back({image, x, y});
    }
}
