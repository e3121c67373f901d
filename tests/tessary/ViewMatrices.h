#pragma once
// Views for frustum and traversal tests, in the form GL returns them: matrices
// column by column, as glFrustum, glOrtho and glTranslatef build them.
#include <array>
#include <cmath>

namespace ViewMatrices {

using Matrix = std::array<float, 16>;

inline Matrix identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

inline Matrix translation(float x, float y, float z)
{
    Matrix m = identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// gluPerspective; fovy in degrees.
inline Matrix perspective(float fovy, float aspect, float zNear, float zFar)
{
    const float f = 1 / std::tan(fovy * float(M_PI) / 360);
    Matrix m{};
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (zFar + zNear) / (zNear - zFar);
    m[11] = -1;
    m[14] = 2 * zFar * zNear / (zNear - zFar);
    return m;
}

inline Matrix ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix m = identity();
    m[0] = 2 / (right - left);
    m[5] = 2 / (top - bottom);
    m[10] = -2 / (zFar - zNear);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(zFar + zNear) / (zFar - zNear);
    return m;
}

}
