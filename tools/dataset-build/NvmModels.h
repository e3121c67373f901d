#pragma once
// A reconstruction in the NVM text form, read into the same shape as the
// other reconstructions: every camera line becomes an image with a camera of
// its own, a pinhole whose principal point is the centre of its photograph
// (the NVM radial distortion is dropped, as the converter drops it), and every
// point keeps the images that measured it. The file may hold several models.
#include "Reconstruction.h"

#include <QSize>

#include <functional>
#include <string_view>

// The size of a named photograph, 0 x 0 when it cannot be had.
using PhotoSize = std::function<QSize(const QString &name)>;

// The number of models in the text, counting as the reader does.
// model: the one to read, or -1 for the one with the most cameras (the first
// of equals). False with a one-line reason when the text has no such model.
bool parseNvmModel(std::string_view text, int model, const PhotoSize &photoSize, Reconstruction &reconstruction,
                   QString &error);
