#pragma once
// A 4 x 4 matrix stored row-major: element (r, c) lives at index 4r + c.
// OpenGL wants column-major, so callers transpose before handing one to GL.
#include "Point3.h"

#include <array>

namespace korm {

template <class T>
class Matrix44 {
public:
    Matrix44() { setIdentity(); }

    static Matrix44 identity() { return Matrix44(); }
    // From 16 elements in OpenGL's column-major order.
    static Matrix44 fromColumnMajor(const T *columns)
    {
        Matrix44 m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m(r, c) = columns[4 * c + r];
        return m;
    }
    static Matrix44 zero()
    {
        Matrix44 m;
        m.e.fill(T(0));
        return m;
    }

    void setIdentity()
    {
        e.fill(T(0));
        e[0] = e[5] = e[10] = e[15] = T(1);
    }

    T &operator()(int r, int c) { return e[4 * r + c]; }
    const T &operator()(int r, int c) const { return e[4 * r + c]; }
    T &operator[](int i) { return e[i]; }
    const T &operator[](int i) const { return e[i]; }
    T *data() { return e.data(); }
    const T *data() const { return e.data(); }

    Matrix44 operator*(const Matrix44 &o) const
    {
        Matrix44 m = zero();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                T sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += (*this)(r, k) * o(k, c);
                m(r, c) = sum;
            }
        return m;
    }

    Matrix44 operator*(T s) const
    {
        Matrix44 m = *this;
        for (T &v : m.e)
            v *= s;
        return m;
    }

    Matrix44 transposed() const
    {
        Matrix44 m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m(r, c) = (*this)(c, r);
        return m;
    }

    // Applies the matrix to (p, 1) as a projective point; divides by w unless it is 0.
    Point3<T> project(const Point3<T> &p) const
    {
        T v[4];
        for (int r = 0; r < 4; ++r)
            v[r] = (*this)(r, 0) * p.x + (*this)(r, 1) * p.y + (*this)(r, 2) * p.z + (*this)(r, 3);
        if (v[3] != T(0))
            return {v[0] / v[3], v[1] / v[3], v[2] / v[3]};
        return {v[0], v[1], v[2]};
    }

    bool operator==(const Matrix44 &o) const { return e == o.e; }
    bool operator!=(const Matrix44 &o) const { return e != o.e; }

private:
    std::array<T, 16> e;
};

using Matrix44f = Matrix44<float>;
using Matrix44d = Matrix44<double>;

}
