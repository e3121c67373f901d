#pragma once
// The sparse points of a reconstruction: points sampled on the mesh surface,
// each measured in every photo where it is visible (inside the picture and
// not hidden by a nearer surface).
#include "InputModel.h"
#include "SoftwareRenderer.h"

#include <korm/Point3.h>

#include <array>
#include <vector>

struct Measurement {
    int image = 0;
    double x = 0, y = 0; // pixels, x right and y down from the top-left corner
};

struct ObservedPoint {
    korm::Point3d position;
    std::array<quint8, 3> colour{};
    std::vector<Measurement> measurements;
};

class ObservedPoints {
public:
    ObservedPoints(const tessary::InputModel &mesh, int count, quint64 seed);

    // Records the measurements of the photo the renderer has just drawn.
    void observe(int image, const SoftwareRenderer &renderer, const korm::Shotd &camera);

    const std::vector<ObservedPoint> &points() const { return m_points; }

private:
    std::vector<ObservedPoint> m_points;
};
