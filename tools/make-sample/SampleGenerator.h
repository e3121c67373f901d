#pragma once
// Makes the whole sample dataset in one folder: the mesh as PLY and Tessary
// files, the photos with thumbnails (a few also as DDS), the minimap picture,
// the NVM reconstruction and the dataset indexes. Everything follows from the
// seed; nothing depends on the clock or the machine.
#include "SampleCameras.h"

#include "IndexWriter.h"
#include "InputModel.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <vector>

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
    static QString thumbnailPath(const SamplePhoto &photo, const QString &suffix = QStringLiteral(".jpg"))
    {
        return QStringLiteral("thumbs/") + photo.name + suffix;
    }

    // What every dataset of the place shares: an empty folder made with the
    // photos/ and thumbs/ folders, the map picture in it, and the index of
    // the place with its two collections (ground level at the bottom, the
    // oblique flight at the top, in a frame of its own). False with a reason.
    static bool savePicture(const QImage &image, const QString &path, QString &error);
    static bool makeFolder(const QDir &out, QString &error);
    static bool writeMap(const tessary::InputModel &mesh, const QDir &out, QString &error);
    static SampleIndex placeIndex(const QString &model, const std::vector<SamplePhoto> &photos,
                                  const QString &thumbnailSuffix);

private:
    static SampleCameraCounts cameraCounts(bool small);
    static IndexCollection collectionOf(const std::vector<SamplePhoto> &photos, int which,
                                        const QString &thumbnailSuffix);

    SampleOptions m_options;
    SampleCameras m_cameras;
};
