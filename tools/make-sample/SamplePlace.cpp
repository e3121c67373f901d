/*
 * Builds the square, its buildings and the monument as one coloured mesh while the constructor
 * runs. Every surface ends up in addQuadGrid, which appends a grid of vertices and asks a Paint
 * function for the colour at each one. The paints work in metres along the surface and mix fixed
 * patterns with seeded noise. They capture this and are used up within the constructor; a stored
 * one would dangle once the object is gone.
 */
#include "SamplePlace.h"

#include "SampleRandom.h"

#include <algorithm>
#include <cmath>

using korm::Point3d;

namespace {

// Smooth noise in [0, 1): lattice values blended bilinearly.
double valueNoise(quint64 seed, double x, double y)
{
    // floor, unlike a cast, rounds down for negative input too, which keeps tx and ty in [0, 1).
    // Neighbouring cells share their lattice corners, so the noise has no jumps at cell borders.
    const double fx = std::floor(x), fy = std::floor(y);
    const qint64 i = qint64(fx), j = qint64(fy);
    const double tx = x - fx, ty = y - fy;
    const double a = latticeNoise(seed, i, j), b = latticeNoise(seed, i + 1, j);
    const double c = latticeNoise(seed, i, j + 1), d = latticeNoise(seed, i + 1, j + 1);
    return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
}

double fraction(double x) { return x - std::floor(x); }

quint8 channel(double value) { return quint8(std::clamp(value, 0.0, 255.0)); }

Point3d bilinear(const std::array<Point3d, 4> &c, double u, double v)
{
    return (c[0] * (1 - u) + c[1] * u) * (1 - v) + (c[2] * (1 - u) + c[3] * u) * v;
}

}

SamplePlace::SamplePlace(quint64 seed, double cellSize) : m_seed(seed), m_cellSize(cellSize)
{
    addGround();
    addBuildings();
    addMonument();
}

SamplePlace::Colour SamplePlace::noisy(const Colour &c, double u, double v, double grain, double amount) const
{
    // Two layers: a coarse one, and one four times finer at half the strength. With amount 0.35
    // the factor stays between about 0.74 and 1.26, and as all three channels share it, the hue
    // roughly holds unless a channel is clamped.
    const double f = 1.0 + amount * (valueNoise(m_seed + 17, u / grain, v / grain) - 0.5)
                     + 0.5 * amount * (valueNoise(m_seed + 29, u / (grain * 0.25), v / (grain * 0.25)) - 0.5);
    return {channel(c[0] * f), channel(c[1] * f), channel(c[2] * f), 255};
}

void SamplePlace::addQuadGrid(const std::array<Point3d, 4> &corners, const Paint &paint)
{
    // corners: (u, v) = (0, 0), (1, 0), (0, 1), (1, 1)
    const double width = std::max(korm::norm(corners[1] - corners[0]), korm::norm(corners[3] - corners[2]));
    const double height = std::max(korm::norm(corners[2] - corners[0]), korm::norm(corners[3] - corners[1]));
    // Rounding up keeps cells at or below the cell size on the longer edge: 100 m at 0.38 gives
    // 264 cells of 0.379 m. At least one cell remains for a very short side.
    const int nu = std::max(1, int(std::ceil(width / m_cellSize)));
    const int nv = std::max(1, int(std::ceil(height / m_cellSize)));
    const quint32 first = quint32(m_mesh.positions.size());
    for (int j = 0; j <= nv; ++j) {
        for (int i = 0; i <= nu; ++i) {
            const double u = double(i) / nu, v = double(j) / nv;
            const Point3d p = bilinear(corners, u, v);
            m_mesh.positions.emplace_back(float(p.x), float(p.y), float(p.z));
            // Colours are sampled at vertices only, so a joint narrower than a cell shows just
            // where a vertex lands in it. Metres come from the longer edge; on a tapering face the
            // pattern is squeezed along the shorter one.
            m_mesh.colours.push_back(paint(u * width, v * height));
        }
    }
    const quint32 row = quint32(nu + 1);
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            const quint32 a = first + quint32(j) * row + quint32(i);
            // Both triangles wind the same way, with their normal along u cross v, so the order of
            // the corners decides which side a surface faces. With nu = 2 a row has 3 vertices,
            // and the first cell becomes 0, 1, 4 and 0, 4, 3, counted from first.
            m_mesh.faces.insert(m_mesh.faces.end(), {a, a + 1, a + row + 1, a, a + row + 1, a + row});
        }
    }
}

void SamplePlace::addBox(const Point3d &low, const Point3d &high, const Paint &walls, const Paint &top)
{
    const double x0 = low.x, y0 = low.y, z0 = low.z, x1 = high.x, y1 = high.y, z1 = high.z;
    // Four walls going round, so that the facade pattern's u runs along the ground.
    addQuadGrid({Point3d(x0, y0, z1), Point3d(x1, y0, z1), Point3d(x0, y1, z1), Point3d(x1, y1, z1)}, walls);
    addQuadGrid({Point3d(x1, y0, z1), Point3d(x1, y0, z0), Point3d(x1, y1, z1), Point3d(x1, y1, z0)}, walls);
    addQuadGrid({Point3d(x1, y0, z0), Point3d(x0, y0, z0), Point3d(x1, y1, z0), Point3d(x0, y1, z0)}, walls);
    addQuadGrid({Point3d(x0, y0, z0), Point3d(x0, y0, z1), Point3d(x0, y1, z0), Point3d(x0, y1, z1)}, walls);
    // The box gets no underside; each one here stands on the ground or on another box.
    addQuadGrid({Point3d(x0, y1, z1), Point3d(x1, y1, z1), Point3d(x0, y1, z0), Point3d(x1, y1, z0)}, top);
}

SamplePlace::Paint SamplePlace::paving() const
{
    const double half = halfExtent;
    return [this, half](double u, double v) -> Colour {
        const double x = u - half, z = v - half;
        const double radius = std::sqrt(x * x + z * z);
        // Granite rings around the monument, square slabs with dark joints elsewhere.
        if (radius < 12.0) {
            const double ring = fraction(radius / 1.5);
            // Arc length in slabs of 1.2 m: half a turn at radius 6 is 18.85 m, or 15.7 slabs.
            const double sector = std::atan2(z, x) * radius / 1.2;
            const bool joint = ring < 0.08 || fraction(sector) < 0.06;
            const Colour base = int(radius / 1.5) % 2 ? Colour{150, 146, 140, 255} : Colour{186, 170, 150, 255};
            return noisy(joint ? Colour{70, 68, 66, 255} : base, u, v, 0.7, 0.35);
        }
        const double tile = 1.2;
        const double tu = fraction(u / tile), tv = fraction(v / tile);
        if (tu < 0.07 || tv < 0.07)
            return noisy({82, 78, 72, 255}, u, v, 0.5, 0.3);
        const double shade = latticeNoise(m_seed + 3, qint64(std::floor(u / tile)), qint64(std::floor(v / tile)));
        // fabs matters: fmod keeps the sign, so a negative sum would pass the test everywhere.
        const bool band = std::fmod(std::fabs(x + z), 14.0) < 2.4; // diagonal bands of darker slabs
        Colour base = band ? Colour{120, 112, 104, 255} : Colour{196, 188, 170, 255};
        for (int k = 0; k < 3; ++k)
            base[k] = channel(base[k] * (0.8 + 0.35 * shade));
        return noisy(base, u, v, 3.0, 0.25);
    };
}

SamplePlace::Paint SamplePlace::facade(const Colour &plaster, const Colour &frame, double floorHeight) const
{
    return [this, plaster, frame, floorHeight](double u, double v) -> Colour {
        const double bay = 3.2;
        const double fu = fraction(u / bay), fv = fraction(v / floorHeight);
        // Storeys count up from the ground and the top one is cut off at the roof: 10 m with 3.2 m
        // floors makes three full storeys and 0.4 m of a fourth.
        const int storey = int(v / floorHeight);
        if (fv < 0.07) // cornice between storeys
            return noisy(frame, u, v, 0.6, 0.2);
        if (storey == 0) {
            // Arcade on the ground floor: dark openings under round-ish arches.
            const double arch = 0.75 - 0.25 * std::pow((fu - 0.5) / 0.35, 2.0);
            // The arch is a parabola: the opening reaches 0.75 of the storey in mid-bay and 0.5 at
            // fu = 0.15 and 0.85.
            if (fu > 0.15 && fu < 0.85 && fv < arch)
                return noisy({46, 40, 38, 255}, u, v, 0.4, 0.3);
            return noisy(frame, u, v, 0.9, 0.3);
        }
        if (fu > 0.3 && fu < 0.7 && fv > 0.28 && fv < 0.82) {
            const bool edge = fu < 0.36 || fu > 0.64 || fv < 0.34 || fv > 0.76 || std::fabs(fu - 0.5) < 0.03;
            if (edge)
                return {240, 236, 226, 255};
            // One value per bay and storey gives a whole window one tint before the noise. The
            // wall does not enter the key, so windows at the same place on two walls match.
            const double glass = latticeNoise(m_seed + 11, qint64(u / bay), storey);
            return noisy({quint8(40 + 50 * glass), quint8(60 + 40 * glass), quint8(80 + 50 * glass), 255}, u, v, 0.5,
                         0.4);
        }
        return noisy(plaster, u, v, 1.5, 0.3);
    };
}

SamplePlace::Paint SamplePlace::roof(const Colour &tile) const
{
    return [this, tile](double u, double v) -> Colour {
        const double row = fraction(v / 0.9);
        const Colour c = row < 0.15 ? Colour{quint8(tile[0] / 2), quint8(tile[1] / 2), quint8(tile[2] / 2), 255} : tile;
        return noisy(c, u, v, 2.0, 0.45);
    };
}

SamplePlace::Paint SamplePlace::stone(const Colour &base) const
{
    return [this, base](double u, double v) -> Colour {
        const double course = 0.5;
        const int k = int(std::floor(v / course));
        // Odd courses shift by half a 0.8 m block. The shade lookup below uses the same offset, or
        // the tone would change in the middle of a block.
        const double offset = (k % 2) * 0.4;
        const bool joint = fraction(v / course) < 0.1 || fraction((u + offset) / 0.8) < 0.07;
        Colour c = joint ? Colour{quint8(base[0] / 2), quint8(base[1] / 2), quint8(base[2] / 2), 255} : base;
        const double shade = latticeNoise(m_seed + 5, qint64(std::floor((u + offset) / 0.8)), k);
        for (int i = 0; i < 3; ++i)
            c[i] = channel(c[i] * (0.85 + 0.3 * shade));
        return noisy(c, u, v, 0.6, 0.2);
    };
}

void SamplePlace::addGround()
{
    const double h = halfExtent;
    addQuadGrid({Point3d(-h, 0, -h), Point3d(h, 0, -h), Point3d(-h, 0, h), Point3d(h, 0, h)}, paving());
}

void SamplePlace::addBuildings()
{
    // Draws come from one running state, so adding or removing one changes what is drawn after it.
    SampleRandom random(m_seed * 31 + 7);
    const Colour plasters[] = {{214, 180, 130, 255}, {190, 110, 80, 255}, {230, 214, 180, 255},
                               {170, 160, 150, 255}, {204, 150, 100, 255}, {150, 170, 140, 255}};
    const Colour frames[] = {{236, 228, 210, 255}, {120, 100, 90, 255}, {200, 196, 186, 255}};
    const Colour tiles[] = {{150, 70, 50, 255}, {100, 100, 110, 255}, {130, 90, 60, 255}};
    // Two buildings on each side of the square, set back from its open middle.
    // The east and west rows are shorter so that no two buildings overlap at the corners.
    for (int side = 0; side < 4; ++side) {
        const double reach = side < 2 ? 46 : 28;
        for (int k = 0; k < 2; ++k) {
            // With reach 46, the first building starts between -46 and -40 and ends between -8 and
            // -4; the second has the mirrored ranges, so 8 to 16 m stay open between them.
            const double along0 = k == 0 ? random.between(-reach, -reach + 6) : random.between(4, 8);
            const double along1 = k == 0 ? random.between(-8, -4) : random.between(reach - 6, reach);
            const double inner = random.between(30, 34), outer = random.between(44, 48);
            const double height = random.between(9, 21);
            const double floorHeight = random.between(3.0, 3.8);
            Point3d low, high;
            // The negated distances swap places so that low stays below high on each axis, as the
            // outward order of corners in addBox requires.
            switch (side) {
            case 0: low = {along0, 0, -outer}; high = {along1, height, -inner}; break;
            case 1: low = {along0, 0, inner}; high = {along1, height, outer}; break;
            case 2: low = {inner, 0, along0}; high = {outer, height, along1}; break;
            default: low = {-outer, 0, along0}; high = {-inner, height, along1}; break;
            }
            const Colour plaster = plasters[random.below(6)];
            addBox(low, high, facade(plaster, frames[random.below(3)], floorHeight), roof(tiles[random.below(3)]));
        }
    }
}

void SamplePlace::addMonument()
{
    const Paint pedestal = stone({176, 168, 156, 255});
    addBox({-3, 0, -3}, {3, 1.2, 3}, pedestal, pedestal);
    addBox({-2, 1.2, -2}, {2, 2.6, 2}, stone({150, 140, 128, 255}), pedestal);
    // A tapering shaft: each face is a trapezoid.
    const Paint shaft = stone({205, 196, 180, 255});
    const double b = 0.9, t = 0.55, y0 = 2.6, y1 = 13.0;
    const Point3d base[4] = {{-b, y0, b}, {b, y0, b}, {b, y0, -b}, {-b, y0, -b}};
    const Point3d top[4] = {{-t, y1, t}, {t, y1, t}, {t, y1, -t}, {-t, y1, -t}};
    for (int i = 0; i < 4; ++i)
        addQuadGrid({base[i], base[(i + 1) % 4], top[i], top[(i + 1) % 4]}, shaft);
    // A gilded cap: a steep frustum closed by a small square.
    const Paint gold = [this](double u, double v) { return noisy({212, 170, 60, 255}, u, v, 0.3, 0.5); };
    const double c = 0.08, y2 = 14.2;
    const Point3d cap[4] = {{-c, y2, c}, {c, y2, c}, {c, y2, -c}, {-c, y2, -c}};
    for (int i = 0; i < 4; ++i)
        addQuadGrid({top[i], top[(i + 1) % 4], cap[i], cap[(i + 1) % 4]}, gold);
    // addQuadGrid wants two rows, not a ring, hence 3 before 2; in ring order the patch would
    // cross itself.
    addQuadGrid({cap[0], cap[1], cap[3], cap[2]}, gold);
}
