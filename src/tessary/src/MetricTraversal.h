#pragma once
// A walk that expands nodes while their screen-space error reaches targetError.
#include "FrustumMetric.h"
#include "Traversal.h"

namespace tessary {

class MetricTraversal : public Traversal {
public:
    MetricTraversal();

    float priority(unsigned node) override;
    bool expand(unsigned node, float priority) override;

    FrustumMetric metric;
    float targetError = 4.0f;
};

}
