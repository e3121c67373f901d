#pragma once
// The binary form of a reconstruction's sparse model: cameras.bin, images.bin
// and points3D.bin, read from memory (little-endian records, each file led by
// its record count). Same contract as the text readers: false with a one-line
// reason, no throwing, counts believed only as far as the bytes can hold them.
#include "PointIds.h"
#include "Reconstruction.h"

#include <string_view>

bool parseColmapCamerasBinary(std::string_view bytes, Reconstruction &reconstruction, QString &error);
bool parseColmapPointsBinary(std::string_view bytes, Reconstruction &reconstruction, PointIds &ids, QString &error);
bool parseColmapImagesBinary(std::string_view bytes, const PointIds &ids, Reconstruction &reconstruction,
                             QString &error);
