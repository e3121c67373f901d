#pragma once
// A cubic Bézier curve in the plane, used by the thumbnail bar for the upper
// and lower outlines of its strip: y as a function of the distance from the
// view's centre.
#include <array>

class BezierCurve {
public:
    struct Point {
        double x;
        double y;
    };

    BezierCurve(Point p0, Point p1, Point p2, Point p3) : control{p0, p1, p2, p3} {}

    Point point(double t) const;
    // The parameter, on a grid of 0.001 from 0 to 1, whose point lies nearest
    // to x horizontally; the first of equals.
    double tForX(double x) const;
    double yAtX(double x) const { return point(tForX(x)).y; }

    const std::array<Point, 4> &controlPoints() const { return control; }

private:
    std::array<Point, 4> control;
};
