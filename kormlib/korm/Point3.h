/*
 * Supplies a value of three components with componentwise arithmetic, and the free functions dot,
 * cross and norm on top of it.
 */
#pragma once
// A point or vector of three reals.
#include <cmath>

namespace korm {

template <class T>
struct Point3 {
    T x = 0, y = 0, z = 0;

    constexpr Point3() = default;
    constexpr Point3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    // Any index other than 0 and 1 gives z; there is no range check.
    T &operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    const T &operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    Point3 operator+(const Point3 &o) const { return {x + o.x, y + o.y, z + o.z}; }
    Point3 operator-(const Point3 &o) const { return {x - o.x, y - o.y, z - o.z}; }
    Point3 operator-() const { return {-x, -y, -z}; }
    Point3 operator*(T s) const { return {x * s, y * s, z * s}; }
    // Exact comparison without tolerance: a point holding NaN differs even from itself.
    bool operator==(const Point3 &o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Point3 &o) const { return !(*this == o); }
};

template <class T>
T dot(const Point3<T> &a, const Point3<T> &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Right-handed: (1, 0, 0) cross (0, 1, 0) is (0, 0, 1). Swapping the arguments flips the sign.
template <class T>
Point3<T> cross(const Point3<T> &a, const Point3<T> &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The Euclidean length.
template <class T>
T norm(const Point3<T> &a)
{
    return std::sqrt(dot(a, a));
}

using Point3f = Point3<float>;
using Point3d = Point3<double>;

}
