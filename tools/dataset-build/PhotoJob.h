#pragma once
// The work on one photograph, on any thread: its EXIF, its picture in the
// dataset (hard-linked, or copied where links cannot be made, when the viewer
// can project it as it is; otherwise an undistorted, re-centred copy) and its
// thumbnail. Output files are replaced by renaming, never written in place,
// so a linked photograph of the user's is never touched.
#include "LensModel.h"
#include "PhotoExif.h"
#include "Undistortion.h"

#include <QString>

#include <optional>

struct PhotoTask {
    QString source;          // the photograph, found
    int cameraWidth = 0, cameraHeight = 0;
    std::optional<Lens> lens; // none: used as it is
    PinholePicture picture;   // the copy's camera when undistorted
    QString photoPath;        // absolute output paths
    QString thumbnailPath;
};

struct PhotoResult {
    bool ok = false;
    QString problem;          // why it was skipped
    PhotoExif exif;
    bool undistorted = false;
};

// The long side of a thumbnail: what the bars decode a JPEG thumbnail to.
constexpr int thumbnailLongSide = 256;

PhotoResult runPhotoTask(const PhotoTask &task);

// The size of a picture reduced to a long side of at most longSide, proportions kept.
QSize reducedSize(const QSize &size, int longSide);
