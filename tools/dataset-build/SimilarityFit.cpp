/*
 * Finds the scale, rotation and shift that carry one point list onto another, matched by index.
 * fitOn solves a chosen subset in closed form: it centres both sets, takes the rotation from the
 * largest eigenvector of a 4 x 4 matrix, then derives scale and shift. fitSimilarity uses all
 * points once, while fitSimilarityRobust tries many triples, keeps the one with the lowest median
 * residual and refits on the points that agree with it. Both finish in keepWithin, which fills in
 * the statistics. rotationBetween is independent of the fitting.
 */
#include "SimilarityFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using korm::Point3d;

namespace {

// Eigenvector of the largest eigenvalue of a symmetric 4 x 4 matrix, by Jacobi rotations.
std::array<double, 4> largestEigenvector(double a[4][4])
{
    // Collects the product of all rotations; at the end its columns are the eigenvectors and the
    // diagonal of a holds the eigenvalues.
    double v[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int sweep = 0; sweep < 50; ++sweep) {
        double off = 0;
        for (int p = 0; p < 4; ++p)
            for (int q = p + 1; q < 4; ++q)
                off += a[p][q] * a[p][q];
        // Stops once the squared off-diagonal elements have all but vanished; the sweep limit
        // bounds the work if they do not.
        if (off < 1e-30)
            break;
        for (int p = 0; p < 4; ++p)
            for (int q = p + 1; q < 4; ++q) {
                // An element that is already zero needs no rotation and would divide by zero
                // below.
                if (std::fabs(a[p][q]) < 1e-300)
                    continue;
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                // The smaller root of t * t + 2 * theta * t - 1 = 0, which keeps the turn within
                // 45 degrees. Equal diagonal elements give theta = 0, t = 1 and c = s = 0.707.
                const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                // Columns first, then rows: together they turn a on both sides, which keeps it
                // symmetric and brings a[p][q] to zero.
                for (int k = 0; k < 4; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 4; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 4; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
    }
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (a[i][i] > a[best][best])
            best = i;
    return {v[0][best], v[1][best], v[2][best], v[3][best]};
}

Point3d centroid(const std::vector<Point3d> &points, const std::vector<int> &use)
{
    Point3d sum;
    for (int i : use)
        sum = sum + points[std::size_t(i)];
    // Needs at least one index; fitOn makes sure of three.
    return sum * (1.0 / double(use.size()));
}

bool collinear(const std::vector<Point3d> &points, const std::vector<int> &use)
{
    // The largest triangle with the first point against the largest squared distance from it.
    double area = 0, extent = 0;
    const Point3d &a = points[std::size_t(use[0])];
    for (std::size_t i = 1; i < use.size(); ++i) {
        const Point3d ab = points[std::size_t(use[i])] - a;
        extent = std::max(extent, korm::dot(ab, ab));
        for (std::size_t j = i + 1; j < use.size(); ++j)
            area = std::max(area, korm::norm(korm::cross(ab, points[std::size_t(use[j])] - a)));
        // Ends the outer loop early, so that the pair search does not grow with the square of a
        // large set.
        if (use.size() > 40 && i > 40) // enough triangles to tell a line from a spread
            break;
    }
    // Both sides are squared lengths, so the test does not depend on the units. For (0, 0), (1, 0)
    // and (2, 0.000001) the area term is 1e-6 against 1e-6 * 4, which counts as a line. Coincident
    // points have no extent at all.
    return extent == 0 || area < 1e-6 * extent;
}

SimilarityFit fitOn(const std::vector<Point3d> &from, const std::vector<Point3d> &to, const std::vector<int> &use)
{
    SimilarityFit fit;
    // Points on a line leave the turn about that line undetermined, so a degenerate set on either
    // side gives no fit.
    if (use.size() < 3 || collinear(from, use) || collinear(to, use))
        return fit;
    const Point3d cf = centroid(from, use), ct = centroid(to, use);
    double s[3][3] = {};
    double fromSpread = 0;
    for (int i : use) {
        // With both centroids removed, rotation and scale can be solved without the shift.
        const Point3d a = from[std::size_t(i)] - cf, b = to[std::size_t(i)] - ct;
        fromSpread += korm::dot(a, a);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                s[r][c] += a[r] * b[c];
    }
    // Horn's symmetric matrix, built from the sums of products in s. The eigenvector of its
    // largest eigenvalue is the unit quaternion w, x, y, z of the rotation that best aligns the
    // two sets.
    double n[4][4] = {
        {s[0][0] + s[1][1] + s[2][2], s[1][2] - s[2][1], s[2][0] - s[0][2], s[0][1] - s[1][0]},
        {s[1][2] - s[2][1], s[0][0] - s[1][1] - s[2][2], s[0][1] + s[1][0], s[2][0] + s[0][2]},
        {s[2][0] - s[0][2], s[0][1] + s[1][0], -s[0][0] + s[1][1] - s[2][2], s[1][2] + s[2][1]},
        {s[0][1] - s[1][0], s[2][0] + s[0][2], s[1][2] + s[2][1], -s[0][0] - s[1][1] + s[2][2]}};
    const std::array<double, 4> q = largestEigenvector(n);
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    korm::Matrix44d r;
    r(0, 0) = w * w + x * x - y * y - z * z;
    r(0, 1) = 2 * (x * y - w * z);
    r(0, 2) = 2 * (x * z + w * y);
    r(1, 0) = 2 * (x * y + w * z);
    r(1, 1) = w * w - x * x + y * y - z * z;
    r(1, 2) = 2 * (y * z - w * x);
    r(2, 0) = 2 * (x * z - w * y);
    r(2, 1) = 2 * (y * z + w * x);
    r(2, 2) = w * w - x * x - y * y + z * z;
    double aligned = 0;
    for (int i : use) {
        const Point3d a = r.project(from[std::size_t(i)] - cf);
        aligned += korm::dot(a, to[std::size_t(i)] - ct);
    }
    // The least-squares scale for the rotation just found, with errors measured in the target set.
    // If every centred target is twice its rotated source, aligned is twice fromSpread and the
    // scale is 2.
    fit.scale = aligned / fromSpread;
    // Written as a negation so that NaN is refused too.
    if (!(fit.scale > 0) || !std::isfinite(fit.scale))
        return fit;
    // Chosen so that the source centroid lands exactly on the target centroid.
    const Point3d shift = ct - r.project(cf) * fit.scale;
    fit.transform = r * fit.scale;
    // The corner element has to be 1 whatever the scale, or project would not treat the matrix as
    // a plain affine one.
    fit.transform(3, 3) = 1;
    for (int k = 0; k < 3; ++k)
        fit.transform(k, 3) = shift[k];
    fit.ok = true;
    return fit;
}

std::vector<double> residuals(const SimilarityFit &fit, const std::vector<Point3d> &from, const std::vector<Point3d> &to)
{
    // Covers every point, including those the fit did not use, in the units of the target set.
    std::vector<double> r(from.size());
    for (std::size_t i = 0; i < from.size(); ++i)
        r[i] = korm::norm(fit.transform.project(from[i]) - to[i]);
    return r;
}

double median(std::vector<double> values)
{
    // The upper middle for an even count: of four values the third smallest. The list must not be
    // empty, and it is taken by value because nth_element reorders it.
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Keeps the points within the threshold and fills in rms and the rejected count.
void keepWithin(SimilarityFit &fit, const std::vector<double> &r, double threshold)
{
    fit.kept.assign(r.size(), false);
    double sum = 0;
    int kept = 0;
    for (std::size_t i = 0; i < r.size(); ++i)
        if (r[i] <= threshold) {
            fit.kept[i] = true;
            sum += r[i] * r[i];
            ++kept;
        }
    fit.rejected = int(r.size()) - kept;
    fit.rms = kept ? std::sqrt(sum / kept) : 0;
}

}

SimilarityFit fitSimilarity(const std::vector<Point3d> &from, const std::vector<Point3d> &to)
{
    std::vector<int> all(from.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    SimilarityFit fit = fitOn(from, to, all);
    // An infinite threshold keeps every finite residual, so this only fills in rms and the kept
    // marks.
    if (fit.ok)
        keepWithin(fit, residuals(fit, from, to), HUGE_VAL);
    return fit;
}

SimilarityFit fitSimilarityRobust(const std::vector<Point3d> &from, const std::vector<Point3d> &to,
                                  double minThreshold)
{
    const int n = int(from.size());
    if (n < 3)
        return {};
    std::vector<std::array<int, 3>> triples;
    // Up to 20 points every triple is tried, at most 20 * 19 * 18 / 6 = 1140; beyond that 500 are
    // drawn.
    if (n <= 20) {
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b)
                for (int c = b + 1; c < n; ++c)
                    triples.push_back({a, b, c});
    } else {
        // A fixed seed makes the same input give the same result on each run.
        std::uint64_t state = 0x9e3779b97f4a7c15ull;
        const auto next = [&] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // Uses the high bits, since the low bits of such a generator repeat with short
            // periods.
            return int((state >> 33) % std::uint64_t(n));
        };
        while (triples.size() < 500) {
            const std::array<int, 3> t{next(), next(), next()};
            if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2])
                triples.push_back(t);
        }
    }
    SimilarityFit best;
    double bestMedian = HUGE_VAL;
    for (const auto &t : triples) {
        const SimilarityFit trial = fitOn(from, to, {t[0], t[1], t[2]});
        if (!trial.ok)
            continue;
        // The median ignores how far off the worst points are, so a good triple stands out as long
        // as more than half the points agree with it.
        const double m = median(residuals(trial, from, to));
        if (m < bestMedian) {
            bestMedian = m;
            best = trial;
        }
    }
    if (!best.ok)
        return best;
    // Refit on the points the best triple explains, then judge all points by the refit.
    for (int round = 0; round < 2; ++round) {
        const std::vector<double> r = residuals(best, from, to);
        // With a median of 0.2 and a floor of 0.3 the threshold is 0.5. When the fit is nearly
        // exact the floor takes over, so that tiny deviations do not get points rejected.
        const double threshold = std::max(2.5 * median(r), minThreshold);
        std::vector<int> use;
        for (int i = 0; i < n; ++i)
            if (r[std::size_t(i)] <= threshold)
                use.push_back(i);
        SimilarityFit refit = fitOn(from, to, use);
        // A refit that fails leaves the last good fit in place.
        if (!refit.ok)
            break;
        best = refit;
    }
    // Measured afresh against the final fit, so the kept marks can differ from the points that fit
    // was made from.
    const std::vector<double> r = residuals(best, from, to);
    keepWithin(best, r, std::max(2.5 * median(r), minThreshold));
    return best;
}

korm::Matrix44d rotationBetween(const Point3d &a, const Point3d &b)
{
    korm::Matrix44d m;
    const Point3d axis = korm::cross(a, b);
    // a and b must be unit vectors: only then are these the sine and cosine of the angle between
    // them.
    const double s = korm::norm(axis), c = korm::dot(a, b);
    // Without a usable cross product there is no axis to normalise. Vectors pointing the same way
    // need no turn; opposite ones take the branch below.
    if (s < 1e-12) {
        if (c > 0)
            return m;
        // Half a turn about any axis square to a.
        const Point3d other = std::fabs(a.x) < 0.9 ? Point3d(1, 0, 0) : Point3d(0, 1, 0);
        // The helper is the x axis unless a lies close to it, so the cross product stays well away
        // from zero. For a = (1, 0, 0) the axis is (0, 0, 1), and the loop gives the diagonal -1,
        // -1, 1, which takes a to -a.
        const Point3d k = korm::cross(a, other) * (1.0 / korm::norm(korm::cross(a, other)));
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                m(r, col) = 2 * k[r] * k[col] - (r == col ? 1 : 0);
        return m;
    }
    const Point3d k = axis * (1.0 / s);
    const double t = 1 - c;
    // Rodrigues' formula: the loop sets the symmetric part and the lines after it add the sine
    // terms. Turning x onto y has k = (0, 0, 1), s = 1 and c = 0, so m(1, 0) becomes 1 and m(0, 1)
    // becomes -1.
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            m(r, col) = t * k[r] * k[col] + (r == col ? c : 0);
    m(0, 1) -= s * k.z;
    m(0, 2) += s * k.y;
    m(1, 0) += s * k.z;
    m(1, 2) -= s * k.x;
    m(2, 0) -= s * k.y;
    m(2, 1) += s * k.x;
    return m;
}
