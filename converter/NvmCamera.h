#pragma once
// One camera line of an NVM file: image name, focal length in pixels, rotation
// quaternion w x y z, camera centre, radial distortion and a trailing 0.
#include <korm/Matrix44.h>
#include <korm/Shot.h>

#include <QSize>

#include <string_view>

struct NvmCamera {
    std::string_view name;
    double focal = 0;
    double w = 0, x = 0, y = 0, z = 0;
    korm::Point3d center;

    // The name ends at the first tab; a line without a tab ends it at the first
    // blank. The numbers follow the name, one per white-space character, so two
    // separators in a row make an empty piece that reads as 0.
    static NvmCamera parse(std::string_view line);

    // The camera of a photograph of the given size: focal length in pixels,
    // pixel size 1 x 1, principal point at the integer centre, no distortion.
    korm::Shotd shot(const QSize &imageSize) const;
};

// The quaternion's rotation (not normalised) turned from the NVM camera frame
// (looking along +z, y down) into ours (looking along -z, y up).
korm::Matrix44d nvmRotation(double w, double x, double y, double z);
