/*
 * Puts an image's observed point indices in order and drops repeats.
 */
#include "PointIds.h"

#include <algorithm>

void PointIds::finish(std::vector<int> &observed)
{
    std::sort(observed.begin(), observed.end());
    observed.erase(std::unique(observed.begin(), observed.end()), observed.end());
}
