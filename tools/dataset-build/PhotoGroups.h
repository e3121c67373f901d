#pragma once
// The collections photographs fall into: all in one, or by sub-folder of
// their name, or by camera. The first group (in name order) goes to the
// bottom bar, the second to the top bar; the viewer has no third.
#include "BuildOptions.h"
#include "Reconstruction.h"

#include <vector>

// The group of every image, parallel to reconstruction.images.
std::vector<QString> groupKeys(const Reconstruction &reconstruction, Grouping grouping);
// The distinct keys in name order.
std::vector<QString> groupNames(const std::vector<QString> &keys);
// False, naming the groups, when there are more than two.
bool checkGroups(const Reconstruction &reconstruction, Grouping grouping, QString &error);

// A photograph named by its name in the reconstruction or by its file name alone.
bool photoMatches(const ReconImage &image, const QString &name);
