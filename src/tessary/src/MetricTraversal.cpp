/*
 * Rates nodes by their error in pixels, with culling on: a node outside the view with 2000 pixels
 * counts as 2, below the default target of 4, and is not expanded.
 */
#include "MetricTraversal.h"

#include "Tessary.h"

namespace tessary {

MetricTraversal::MetricTraversal()
{
    metric.culling = true;
}

float MetricTraversal::priority(unsigned node)
{
    const Node &n = tessary->nodes[node];
    bool visible;
    return metric.metric({n.center[0], n.center[1], n.center[2]}, n.radius, n.error, visible);
}

bool MetricTraversal::expand(unsigned, float priority)
{
    return priority >= targetError;
}

}
