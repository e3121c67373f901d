/*
 * Predicts vertex normals from decoded geometry and turns stream corrections back into s16
 * components. The x and y estimates pass through normalPrediction into normalComponent. normalZ
 * then derives the third component from the two finished ones, so z needs only a sign.
 */
#include "NormalEstimate.h"

#include "LittleEndian.h"

#include <cmath>

namespace tessary {

namespace {

void corner(const char *positions, quint16 v, float p[3])
{
    readLE<float>(positions + 12 * int(v), p, 3);
}

}

void estimateNormals(const char *positions, int nvert, const char *faces, int nface, float *estimates)
{
    for (int i = 0; i < 3 * nvert; ++i)
        estimates[i] = 0.0f;
    for (int f = 0; f < nface; ++f) {
        quint16 v[3];
        readLE<quint16>(faces + 6 * f, v, 3);
        float a[3], b[3], c[3];
        corner(positions, v[0], a);
        corner(positions, v[1], b);
        corner(positions, v[2], c);
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        // The cross product goes in unscaled; its length is twice the triangle's area, so large
        // faces weigh more.
        for (quint16 corner : v)
            for (int k = 0; k < 3; ++k)
                estimates[3 * int(corner) + k] += n[k];
    }
    for (int i = 0; i < nvert; ++i) {
        float *e = estimates + 3 * i;
        const float length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        // A vertex without faces stays at zero instead of becoming NaN.
        if (length != 0.0f)
            for (int k = 0; k < 3; ++k)
                e[k] /= length;
    }
}

float normalPrediction(float estimate, int bits)
{
    const float d = float(1 << (bits - 1));
    const float p = d * estimate;
    if (std::isnan(p))
        return 0.0f;
    // With 8 bits d is 128, so an estimate of 1 gives 128 and is cut to 127.
    const float bound = d - 1.0f;
    return p < -bound ? -bound : p > bound ? bound : p;
}

qint16 normalComponent(qint32 correction, float prediction, int bits)
{
    const float d = float(1 << (bits - 1));
    // A correction far off the prediction cannot come from a unit normal;
    // clamping keeps the conversion defined.
    const float value = (float(correction) + prediction) * 32767.0f / d;
    // With 8 bits, correction 3 and prediction 61 give 64 * 32767 / 128 = 16383.5, truncated to
    // 16383.
    return qint16(value < -32768.0f ? -32768 : value > 32767.0f ? 32767 : int(value));
}

qint16 normalZ(qint16 x, qint16 y, bool positive)
{
    // 32767 squared, as f32 holds it. When x and y are both near 32767 the difference is negative,
    // and its root would be NaN.
    float squared = 1073676288.0f - float(x) * float(x) - float(y) * float(y);
    if (squared < 0.0f)
        squared = 0.0f;
    float z = std::sqrt(squared);
    if (z > 32767.0f)
        z = 32767.0f;
    return qint16(positive ? z : -z);
}

}
