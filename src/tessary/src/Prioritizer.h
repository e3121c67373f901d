#pragma once
// The walk that sets load priorities: every patch reached gets the screen
// error of its node as next priority, a patch reached for the first time is
// requested, and the walk goes on a little past the target error so that the
// next refinement is loading before it is needed. A patch whose last load
// failed is marked so that the stages take every other patch first.
#include "MetricTraversal.h"
#include "TessaryToken.h"

#include <vector>

namespace tessary {

class Prioritizer : public MetricTraversal {
public:
    explicit Prioritizer(std::vector<TessaryToken *> &requests) : requests(requests) {}

    void prioritize(Tessary *tessary);
    bool expand(unsigned node, float priority) override;
    // Whether the queue dropped a patch the last walk reached (its state is
    // unrequested again), which the next walk will request anew.
    bool dropped() const;

    // The controller's frame number, copied at each of its frames.
    int frame = 0;
    // Nodes below the target error the walk may still take, and how many it took.
    int extraLimit = 200;
    int extraCount = 0;

private:
    // Receives each token the walk moves from unrequested to requested.
    std::vector<TessaryToken *> &requests;
};

}
