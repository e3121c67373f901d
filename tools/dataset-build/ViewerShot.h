#pragma once
// The camera the viewer projects a photograph with, from a posed image of the
// reconstruction: the tools' camera axes (x right, y down, looking along +z)
// turned into the viewer's (x right, y up, looking along -z), in pixel units,
// principal point at the picture's centre.
#include "Reconstruction.h"

#include <korm/Matrix44.h>
#include <korm/Shot.h>

// The world-to-camera rotation of a quaternion (w, x, y, z), normalised first.
korm::Matrix44d quaternionMatrix(const std::array<double, 4> &q);

// focal in pixels; width x height the picture the viewer shows.
korm::Shotd viewerShot(const ReconImage &image, double focal, int width, int height);

// Where the image's camera stands in the world: -R^T t.
korm::Point3d cameraCentre(const ReconImage &image);
