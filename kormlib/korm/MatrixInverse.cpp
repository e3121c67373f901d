#include "MatrixInverse.h"

#include <cmath>
#include <utility>

namespace korm {

namespace {

constexpr int N = 4;
constexpr double tinyPivot = 1e-100;

// Decomposes a in place into P a = L U (L unit lower, stored below the
// diagonal; U on and above it). row[i] is the original row now at position i.
bool decompose(double a[N][N], int row[N])
{
    double scale[N];
    for (int i = 0; i < N; ++i) {
        double largest = 0.0;
        for (int j = 0; j < N; ++j)
            largest = std::fmax(largest, std::fabs(a[i][j]));
        if (largest == 0.0)
            return false;
        scale[i] = 1.0 / largest;
        row[i] = i;
    }
    for (int k = 0; k < N; ++k) {
        int pivot = k;
        double best = scale[k] * std::fabs(a[k][k]);
        for (int i = k + 1; i < N; ++i) {
            const double candidate = scale[i] * std::fabs(a[i][k]);
            if (candidate > best) {
                best = candidate;
                pivot = i;
            }
        }
        if (pivot != k) {
            std::swap(a[pivot], a[k]);
            std::swap(scale[pivot], scale[k]);
            std::swap(row[pivot], row[k]);
        }
        if (a[k][k] == 0.0)
            a[k][k] = tinyPivot;
        for (int i = k + 1; i < N; ++i) {
            a[i][k] /= a[k][k];
            for (int j = k + 1; j < N; ++j)
                a[i][j] -= a[i][k] * a[k][j];
        }
    }
    return true;
}

// Solves L U x = b where b is unit vector `unit` permuted by row.
void solveUnit(const double lu[N][N], const int row[N], int unit, double x[N])
{
    for (int i = 0; i < N; ++i) {
        double sum = row[i] == unit ? 1.0 : 0.0;
        for (int j = 0; j < i; ++j)
            sum -= lu[i][j] * x[j];
        x[i] = sum;
    }
    for (int i = N - 1; i >= 0; --i) {
        double sum = x[i];
        for (int j = i + 1; j < N; ++j)
            sum -= lu[i][j] * x[j];
        x[i] = sum / lu[i][i];
    }
}

}

Matrix44d inverseLU(const Matrix44d &m)
{
    double lu[N][N];
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            lu[r][c] = m(r, c);
    int row[N];
    if (!decompose(lu, row))
        return Matrix44d::zero();

    Matrix44d inverse = Matrix44d::zero();
    for (int c = 0; c < N; ++c) {
        double x[N];
        solveUnit(lu, row, c, x);
        for (int r = 0; r < N; ++r)
            inverse(r, c) = x[r];
    }
    return inverse;
}

}
