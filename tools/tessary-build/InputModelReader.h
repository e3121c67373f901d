#pragma once
// Reads the model to build from with the geometry library's importers.
#include "InputModel.h"

#include <QString>

namespace tessary {

// The importer is chosen by suffix. Deleted vertices and faces are left out.
// Normals count as present when some vertex has a non-zero one, colours when
// some vertex is not opaque white (the importers' value for "none"). A mesh
// without normals gets area-weighted vertex normals. False with a one-line
// reason when the file cannot be read completely; a condition the reader went
// on after ends up in `warning`.
bool readInputModel(const QString &path, InputModel &model, QString &error, QString &warning);

}
