#pragma once
// A dataset's cloud as a binary little-endian PLY with vertex colours.
#include "Dataset.h"

#include <QStringList>

// Writes dataset.plyName; on failure appends a message to problems.
bool writePointCloud(const Dataset &dataset, QStringList &problems);
