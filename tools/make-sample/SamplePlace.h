#pragma once
// The sample place: a paved square ringed by buildings with a monument in the
// middle, one triangle mesh with a colour per vertex. World frame: x east,
// y up, z south; the ground is y = 0 and the square is centred on the origin.
#include "InputModel.h"

#include <QtGlobal>

#include <array>
#include <functional>

class SamplePlace {
public:
    // cellSize is the grid step of every surface in metres: it sets the
    // triangle count (about 300,000 at 0.38).
    SamplePlace(quint64 seed, double cellSize);

    const tessary::InputModel &mesh() const { return m_mesh; }
    // Half the side of the ground square.
    static constexpr double halfExtent = 50.0;

private:
    using Colour = std::array<quint8, 4>;
    // Colour of a surface point from its own 2D coordinates (metres along the surface).
    using Paint = std::function<Colour(double u, double v)>;

    // A grid over the bilinear patch of four corners, (u, v) = (0, 0), (1, 0),
    // (0, 1), (1, 1), with cells of about the cell size.
    void addQuadGrid(const std::array<korm::Point3d, 4> &corners, const Paint &paint);
    void addBox(const korm::Point3d &low, const korm::Point3d &high, const Paint &walls, const Paint &top);
    void addGround();
    void addBuildings();
    void addMonument();

    Paint paving() const;
    Paint facade(const Colour &plaster, const Colour &frame, double floorHeight) const;
    Paint roof(const Colour &tile) const;
    Paint stone(const Colour &base) const;
    Colour noisy(const Colour &c, double u, double v, double grain, double amount) const;

    quint64 m_seed;
    double m_cellSize;
    tessary::InputModel m_mesh;
};
