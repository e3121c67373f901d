#pragma once
// Writes a model to build from as a binary PLY file, the form the builder reads
// back: positions, per-vertex normals and colours when present, and triangles.
#include "InputModel.h"

#include <QString>

namespace tessary {

// Creates or overwrites `path`; false when it cannot be written.
bool writeInputModel(const InputModel &model, const QString &path);

}
