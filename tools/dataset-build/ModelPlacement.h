#pragma once
// Moves a model into the dataset's frame by a similarity: positions fully,
// normals by its rotation only.
#include <InputModel.h>

#include <korm/Matrix44.h>

void transformModel(tessary::InputModel &model, const korm::Matrix44d &similarity);
