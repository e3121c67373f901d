/*
 * Rasterises a triangle mesh into an image with a depth buffer. render moves all vertices into
 * camera space once, then sends each triangle through drawTriangle, which clips and projects it,
 * and fillTriangle, which writes the pixels. The image and the inverse depths are cleared and
 * written together, so depthAt describes the last render only.
 */
#include "SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

using korm::Point3d;

namespace {

// Surfaces nearer than this are cut away, so that nothing divides by a depth near 0.
constexpr double nearDepth = 0.05;

Point3d toCamera(const korm::Shotd &camera, const Point3d &world)
{
    const Point3d d = world - camera.viewpoint;
    const korm::Matrix44d &r = camera.rotation;
    return {r(0, 0) * d.x + r(0, 1) * d.y + r(0, 2) * d.z, r(1, 0) * d.x + r(1, 1) * d.y + r(1, 2) * d.z,
            r(2, 0) * d.x + r(2, 1) * d.y + r(2, 2) * d.z};
}

}

SoftwareRenderer::SoftwareRenderer(int width, int height, QRgb background)
    : m_width(width), m_height(height), m_background(background), m_image(width, height, QImage::Format_RGB32),
      m_inverseDepth(size_t(width) * size_t(height), 0.0f)
{
    m_image.fill(background);
}

double SoftwareRenderer::depthAt(int x, int y) const
{
    // x and y must lie inside the image, as the index is used unchecked.
    const float w = m_inverseDepth[size_t(y) * size_t(m_width) + size_t(x)];
    return w > 0 ? 1.0 / double(w) : std::numeric_limits<double>::infinity();
}

bool SoftwareRenderer::project(const korm::Shotd &camera, const Point3d &world, double &x, double &y, double &depth)
{
    const Point3d q = toCamera(camera, world);
    depth = -q.z;
    // Written this way round, the test also rejects NaN. The near cut used for drawing does not
    // apply, so a point 0.01 in front still projects.
    if (!(depth > 0))
        return false;
    x = camera.CenterPx.x + camera.FocalMm / camera.PixelSizeMm.x * q.x / depth;
    y = camera.CenterPx.y - camera.FocalMm / camera.PixelSizeMm.y * q.y / depth;
    return true;
}

void SoftwareRenderer::render(const tessary::InputModel &mesh, const korm::Shotd &camera)
{
    m_image.fill(m_background);
    std::fill(m_inverseDepth.begin(), m_inverseDepth.end(), 0.0f);
    m_cameraSpace.resize(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const korm::Point3f &p = mesh.positions[i];
        m_cameraSpace[i] = toCamera(camera, Point3d(p.x, p.y, p.z));
    }
    // Each index must be valid for both positions and colours.
    for (size_t f = 0; f + 2 < mesh.faces.size(); f += 3) {
        ClipVertex v[3];
        for (int k = 0; k < 3; ++k) {
            const quint32 index = mesh.faces[f + size_t(k)];
            const Point3d &q = m_cameraSpace[index];
            const auto &c = mesh.colours[index];
            v[k] = {q.x, q.y, q.z, double(c[0]), double(c[1]), double(c[2])};
        }
        drawTriangle(v, camera);
    }
}

void SoftwareRenderer::drawTriangle(const ClipVertex (&v)[3], const korm::Shotd &camera)
{
    // Cut the triangle at the near plane: what is left has three or four corners.
    ClipVertex kept[4];
    // Cutting off one corner leaves four, cutting off two leaves three.
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        const ClipVertex &a = v[k], &b = v[(k + 1) % 3];
        const double da = -a.z - nearDepth, db = -b.z - nearDepth;
        if (da >= 0)
            kept[count++] = a;
        if ((da >= 0) != (db >= 0)) {
            // The signs differ, so da - db is never 0. Depths 0.25 and -0.15 give da 0.2, db -0.2,
            // t 0.5 and a new corner at depth 0.05.
            const double t = da / (da - db);
            kept[count++] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z),
                             a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b)};
        }
    }
    if (count < 3)
        return;
    const double fx = camera.FocalMm / camera.PixelSizeMm.x, fy = camera.FocalMm / camera.PixelSizeMm.y;
    ScreenVertex s[4];
    for (int k = 0; k < count; ++k) {
        const ClipVertex &c = kept[k];
        const double w = -1.0 / c.z;
        s[k] = {camera.CenterPx.x + fx * c.x * w, camera.CenterPx.y - fy * c.y * w, w, c.r * w, c.g * w, c.b * w};
    }
    fillTriangle(s[0], s[1], s[2]);
    if (count == 4)
        fillTriangle(s[0], s[2], s[3]);
}

void SoftwareRenderer::fillTriangle(const ScreenVertex &a, const ScreenVertex &b, const ScreenVertex &c)
{
    // Twice the signed area. Either sign is drawn, so winding does not hide a face; dividing by it
    // below makes the weights positive inside for both.
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0 || !std::isfinite(area))
        return;
    // Limits are clamped while still doubles, as far-off corners may not fit an int. The 0.5 turns
    // positions into pixel numbers: x from 2.7 to 5.2 tries pixels 2 to 5, and the weights reject
    // those whose centres lie outside.
    const double minX = std::max(0.0, std::floor(std::min({a.x, b.x, c.x}) - 0.5));
    const double maxX = std::min(double(m_width - 1), std::ceil(std::max({a.x, b.x, c.x}) - 0.5));
    const double minY = std::max(0.0, std::floor(std::min({a.y, b.y, c.y}) - 0.5));
    const double maxY = std::min(double(m_height - 1), std::ceil(std::max({a.y, b.y, c.y}) - 0.5));
    if (minX > maxX || minY > maxY)
        return;
    const double inverseArea = 1.0 / area;
    for (int y = int(minY); y <= int(maxY); ++y) {
        const double py = y + 0.5;
        auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        float *depth = m_inverseDepth.data() + size_t(y) * size_t(m_width);
        for (int x = int(minX); x <= int(maxX); ++x) {
            const double px = x + 0.5;
            // Barycentric weights from the edge functions, signed like the area.
            const double la = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inverseArea;
            const double lb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inverseArea;
            const double lc = 1.0 - la - lb;
            if (la < 0 || lb < 0 || lc < 0)
                continue;
            const double w = la * a.w + lb * b.w + lc * c.w;
            // Strictly nearer wins, so at equal depth the triangle drawn first stays. The float
            // cast matches the stored precision.
            if (!(float(w) > depth[x]))
                continue;
            depth[x] = float(w);
            // Undoes the division by depth. Halfway on screen between depth 1 with value 0 and
            // depth 3 with value 200, w is 0.667 and the channel sum 33.3, which gives 50, not
            // 100.
            const double scale = 1.0 / w;
            const auto channel = [&](double ca, double cb, double cc) {
                return int(std::clamp((la * ca + lb * cb + lc * cc) * scale + 0.5, 0.0, 255.0));
            };
            line[x] = qRgb(channel(a.r, b.r, c.r), channel(a.g, b.g, c.g), channel(a.b, b.b, c.b));
        }
    }
}
