#pragma once
// A point or vector of three reals.

namespace korm {

template <class T>
struct Point3 {
    T x = 0, y = 0, z = 0;

    constexpr Point3() = default;
    constexpr Point3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    T &operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    const T &operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    Point3 operator+(const Point3 &o) const { return {x + o.x, y + o.y, z + o.z}; }
    Point3 operator-(const Point3 &o) const { return {x - o.x, y - o.y, z - o.z}; }
    Point3 operator-() const { return {-x, -y, -z}; }
    Point3 operator*(T s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Point3 &o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Point3 &o) const { return !(*this == o); }
};

using Point3f = Point3<float>;
using Point3d = Point3<double>;

}
