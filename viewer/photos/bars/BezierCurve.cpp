#include "BezierCurve.h"

#include <cmath>

BezierCurve::Point BezierCurve::point(double t) const
{
    const double s = 1 - t;
    const double a = s * s * s, b = 3 * t * s * s, c = 3 * t * t * s, d = t * t * t;
    return {a * control[0].x + b * control[1].x + c * control[2].x + d * control[3].x,
            a * control[0].y + b * control[1].y + c * control[2].y + d * control[3].y};
}

double BezierCurve::tForX(double x) const
{
    double best = 1e8;
    float bestT = 0;
    // Stepped in single precision, which the levels' sample points depend on;
    // the last sample falls just short of 1.
    for (float t = 0; t <= 1; t += 0.001f) {
        const double distance = std::fabs(x - point(t).x);
        if (distance < best) {
            best = distance;
            bestT = t;
        }
    }
    return bestT;
}
