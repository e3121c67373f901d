#pragma once
// Screen-space error: a node's error in pixels at the distance of its sphere
// from the eye. With culling, spheres outside the view count a thousandth.
#include "Frustum.h"
#include "Metric.h"

namespace tessary {

class FrustumMetric : public Metric {
public:
    void getView(const float *projection = nullptr, const float *modelview = nullptr,
                 const int *viewport = nullptr) override;
    float metric(const korm::Point3f &center, float radius, float error, bool &visible) override;
    float baseError() override { return 0; }

    Frustum frustum;
    bool culling = false;
};

}
