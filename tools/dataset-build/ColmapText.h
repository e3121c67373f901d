#pragma once
// The text form of a reconstruction's sparse model: cameras.txt, images.txt
// and points3D.txt, read from memory. Lines beginning with # are comments.
// Each reader fills its part of the reconstruction or returns false with a
// one-line reason naming the file and line; it never throws, and allocates no
// more than the text could describe.
#include "PointIds.h"
#include "Reconstruction.h"

#include <string_view>

bool parseColmapCamerasText(std::string_view text, Reconstruction &reconstruction, QString &error);
// Points first: each image keeps the indices of the points it observes.
bool parseColmapPointsText(std::string_view text, Reconstruction &reconstruction, PointIds &ids, QString &error);
bool parseColmapImagesText(std::string_view text, const PointIds &ids, Reconstruction &reconstruction,
                           QString &error);
