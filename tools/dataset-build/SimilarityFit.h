#pragma once
// The similarity (uniform scale, rotation, translation) that best maps one
// set of 3D points onto another in the least-squares sense, by Horn's
// quaternion method; and a robust form that rejects outliers: least median of
// squares over triples (all of them up to 20 points, 500 chosen by a fixed
// sequence beyond), then one refit on the points within 2.5 times the best
// median residual (never under minThreshold). Deterministic: the same input
// gives the same result.
#include <korm/Matrix44.h>
#include <korm/Point3.h>

#include <vector>

struct SimilarityFit {
    bool ok = false;
    korm::Matrix44d transform;   // to = transform * from
    double scale = 1;
    double rms = 0;              // over the points kept, in the units of `to`
    std::vector<bool> kept;      // parallel to the input
    int rejected = 0;
};

// Least squares over all points; not ok for fewer than 3 points or points on a line.
SimilarityFit fitSimilarity(const std::vector<korm::Point3d> &from, const std::vector<korm::Point3d> &to);

SimilarityFit fitSimilarityRobust(const std::vector<korm::Point3d> &from, const std::vector<korm::Point3d> &to,
                                  double minThreshold);

// The rotation that turns unit vector a onto unit vector b (the shortest one).
korm::Matrix44d rotationBetween(const korm::Point3d &a, const korm::Point3d &b);
