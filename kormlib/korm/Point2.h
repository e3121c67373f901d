#pragma once
// A pair of numbers: image sizes, pixel sizes, principal points.

namespace korm {

template <class T>
struct Point2 {
    T x = 0, y = 0;

    constexpr Point2() = default;
    constexpr Point2(T x_, T y_) : x(x_), y(y_) {}

    T &operator[](int i) { return i == 0 ? x : y; }
    const T &operator[](int i) const { return i == 0 ? x : y; }
    bool operator==(const Point2 &o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point2 &o) const { return !(*this == o); }
};

using Point2i = Point2<int>;

}
