#pragma once
// Makes the whole sample dataset in one folder: the mesh as PLY and Tessary
// files, the photos with thumbnails (a few also as DDS), the minimap picture,
// the NVM reconstruction and the dataset indexes. Everything follows from the
// seed; nothing depends on the clock or the machine.
#include "SampleCameras.h"

#include <QString>
#include <QtGlobal>

struct SampleOptions {
    quint64 seed = 20250602;
    // A reduced sample for tests: a coarse mesh, few small photos.
    bool small = false;
};

class SampleGenerator {
public:
    explicit SampleGenerator(const SampleOptions &options);

    // False with a one-line reason in `error` at the first step that fails.
    bool run(const QString &folder, QString &error);

    const SampleCameras &cameras() const { return m_cameras; }
    double cellSize() const { return m_options.small ? 1.5 : 0.38; }

    // Picture files of a photo, relative to the output folder.
    static QString photoPath(const SamplePhoto &photo) { return QStringLiteral("photos/") + photo.name + QStringLiteral(".jpg"); }
    static QString thumbnailPath(const SamplePhoto &photo) { return QStringLiteral("thumbs/") + photo.name + QStringLiteral(".jpg"); }

private:
    static SampleCameraCounts cameraCounts(bool small);

    SampleOptions m_options;
    SampleCameras m_cameras;
};
