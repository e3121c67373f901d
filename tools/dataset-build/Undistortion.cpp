#include "Undistortion.h"

#include <algorithm>
#include <cmath>
#include <vector>

PinholePicture undistortedPicture(const Lens &lens, int width, int height)
{
    PinholePicture picture;
    picture.focal = lens.fx();
    double halfWidth = 0, halfHeight = 0;
    // The outline, sampled every few pixels.
    constexpr int samples = 64;
    for (int i = 0; i <= samples; ++i) {
        const double along = double(i) / samples;
        const Point2d outline[4] = {{along * width, 0}, {along * width, double(height)}, {0, along * height},
                                    {double(width), along * height}};
        for (const Point2d &pixel : outline) {
            Point2d n;
            if (!lens.unproject(pixel, n))
                continue;
            halfWidth = std::max(halfWidth, std::fabs(n.x) * picture.focal);
            halfHeight = std::max(halfHeight, std::fabs(n.y) * picture.focal);
        }
    }
    picture.width = std::clamp(2 * int(std::ceil(halfWidth)), 2, 2 * width);
    picture.height = std::clamp(2 * int(std::ceil(halfHeight)), 2, 2 * height);
    return picture;
}

bool undistortedPixel(const Lens &lens, const PinholePicture &picture, const Point2d &pixel, Point2d &landed)
{
    Point2d n;
    if (!lens.unproject(pixel, n))
        return false;
    landed = {n.x * picture.focal + picture.width / 2.0, n.y * picture.focal + picture.height / 2.0};
    return true;
}

namespace {

// The lens is evaluated on a grid of this step and interpolated in between:
// the models are smooth, and the interpolation is far below a tenth of a pixel.
constexpr int gridStep = 8;

// Bilinear at (x, y) in pixel-centre coordinates, 8-bit weights; black
// outside the photograph and its half-pixel border.
inline QRgb sample(const uchar *bits, qsizetype stride, int w, int h, double x, double y)
{
    if (!(x >= -1 && y >= -1 && x < w && y < h))
        return qRgb(0, 0, 0);
    // Shifted by one pixel, so that truncation is the floor.
    const int fixedX = int((x + 1) * 256), fixedY = int((y + 1) * 256);
    const int x0 = (fixedX >> 8) - 1, y0 = (fixedY >> 8) - 1;
    const int fx = fixedX & 255, fy = fixedY & 255;
    const int xa = std::max(x0, 0), xb = std::min(x0 + 1, w - 1);
    const int ya = std::max(y0, 0), yb = std::min(y0 + 1, h - 1);
    const QRgb *top = reinterpret_cast<const QRgb *>(bits + ya * stride);
    const QRgb *bottom = reinterpret_cast<const QRgb *>(bits + yb * stride);
    const QRgb a = top[xa], b = top[xb], c = bottom[xa], d = bottom[xb];
    QRgb out = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int upper = int((a >> shift) & 0xff) * (256 - fx) + int((b >> shift) & 0xff) * fx;
        const int lower = int((c >> shift) & 0xff) * (256 - fx) + int((d >> shift) & 0xff) * fx;
        out |= QRgb((upper * (256 - fy) + lower * fy + (1 << 15)) >> 16) << shift;
    }
    return out;
}

}

QImage undistort(const QImage &photograph, const Lens &lens, const PinholePicture &picture)
{
    QImage copy(picture.width, picture.height, QImage::Format_RGB32);
    if (copy.isNull())
        return copy;
    // Where each grid node of the copy comes from in the photograph (pixel-centre coordinates).
    const int columns = picture.width / gridStep + 2, rows = picture.height / gridStep + 2;
    std::vector<Point2d> grid(std::size_t(columns) * std::size_t(rows));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const double u = (i * gridStep + 0.5 - picture.width / 2.0) / picture.focal;
            const double v = (j * gridStep + 0.5 - picture.height / 2.0) / picture.focal;
            const Point2d p = lens.project({u, v});
            grid[std::size_t(j * columns + i)] = {p.x - 0.5, p.y - 0.5};
        }
    const uchar *bits = photograph.constBits();
    const qsizetype stride = photograph.bytesPerLine();
    const int w = photograph.width(), h = photograph.height();
    // The grid's columns interpolated to the current row, then each pixel between two of them.
    std::vector<Point2d> rowNodes(static_cast<std::size_t>(columns));
    for (int y = 0; y < picture.height; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(copy.scanLine(y));
        const int j = y / gridStep;
        const double ty = double(y - j * gridStep) / gridStep;
        for (int i = 0; i < columns; ++i) {
            const Point2d &upper = grid[std::size_t(j * columns + i)], &lower = grid[std::size_t((j + 1) * columns + i)];
            rowNodes[std::size_t(i)] = {upper.x + (lower.x - upper.x) * ty, upper.y + (lower.y - upper.y) * ty};
        }
        for (int x = 0; x < picture.width; ++x) {
            const int i = x / gridStep;
            const double tx = double(x - i * gridStep) / gridStep;
            const Point2d &left = rowNodes[std::size_t(i)], &right = rowNodes[std::size_t(i + 1)];
            row[x] = sample(bits, stride, w, h, left.x + (right.x - left.x) * tx, left.y + (right.y - left.y) * tx);
        }
    }
    return copy;
}
