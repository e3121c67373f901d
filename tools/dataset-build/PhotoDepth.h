#pragma once
// How far in front of each camera its photograph is projected: the median
// distance along the view axis of the points the image observes (those in
// front of it), or of all points in front of it when it observes none (1 when
// there are none either).
// In the reconstruction's units.
#include "Reconstruction.h"

#include <vector>

std::vector<double> medianDepths(const Reconstruction &reconstruction);
