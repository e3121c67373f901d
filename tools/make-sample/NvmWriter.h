#pragma once
// Writes a reconstruction in the NVM text form: one model whose cameras look
// along +z with y down (a quaternion and the camera centre, focal length in
// pixels) and whose points list their measurements relative to the picture
// centre. Points seen by fewer than two photos are left out, as a
// reconstruction would never have found them.
#include "ObservedPoints.h"

#include <korm/Shot.h>

#include <QString>

#include <vector>

struct NvmPhoto {
    QString path; // as written in the file, relative to it
    korm::Shotd camera;
};

// The quaternion (w, x, y, z) of the NVM camera whose frame is ours turned half
// round the x axis.
std::array<double, 4> nvmQuaternion(const korm::Matrix44d &rotation);

// False with a one-line reason when the file could not be written.
bool writeNvm(const QString &path, const std::vector<NvmPhoto> &photos, const std::vector<ObservedPoint> &points,
              QString &error);
