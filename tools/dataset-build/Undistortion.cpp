#include "Undistortion.h"

#include <algorithm>
#include <cmath>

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

// Bilinear at (x, y) in pixel-centre coordinates; black outside.
QRgb sample(const QImage &image, double x, double y)
{
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    if (x0 < -1 || y0 < -1 || x0 >= image.width() || y0 >= image.height())
        return qRgb(0, 0, 0);
    const double fx = x - x0, fy = y - y0;
    const int w = image.width(), h = image.height();
    const auto at = [&](int px, int py) -> QRgb {
        px = std::clamp(px, 0, w - 1);
        py = std::clamp(py, 0, h - 1);
        return reinterpret_cast<const QRgb *>(image.constScanLine(py))[px];
    };
    const QRgb a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    const auto mix = [&](int shift) {
        const double top = ((a >> shift) & 0xff) * (1 - fx) + ((b >> shift) & 0xff) * fx;
        const double bottom = ((c >> shift) & 0xff) * (1 - fx) + ((d >> shift) & 0xff) * fx;
        return QRgb(std::lround(top * (1 - fy) + bottom * fy)) << shift;
    };
    return 0xff000000u | mix(16) | mix(8) | mix(0);
}

}

QImage undistort(const QImage &photograph, const Lens &lens, const PinholePicture &picture)
{
    QImage copy(picture.width, picture.height, QImage::Format_RGB32);
    if (copy.isNull())
        return copy;
    const double w = photograph.width(), h = photograph.height();
    for (int y = 0; y < picture.height; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(copy.scanLine(y));
        const double v = (y + 0.5 - picture.height / 2.0) / picture.focal;
        for (int x = 0; x < picture.width; ++x) {
            const double u = (x + 0.5 - picture.width / 2.0) / picture.focal;
            const Point2d p = lens.project({u, v});
            // Only pixels within the photograph (and half a pixel round it) are taken.
            row[x] = p.x >= -0.5 && p.y >= -0.5 && p.x <= w + 0.5 && p.y <= h + 0.5
                ? sample(photograph, p.x - 0.5, p.y - 0.5)
                : qRgb(0, 0, 0);
        }
    }
    return copy;
}
