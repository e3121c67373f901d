#pragma once
// A dataset of many photographs around the sample place, cheap to make: the
// cameras stand where the sample's would (walking round the square, and an
// oblique flight), but each picture is a flat colour painted with the
// photograph's number rather than a render, with a DDS thumbnail. The coarse
// mesh of the place is the model. Everything follows from the seed and the count.
#include "SampleCameras.h"

#include <QImage>
#include <QString>
#include <QtGlobal>

class PhotoSetGenerator {
public:
    static constexpr int pictureWidth = 160;
    static constexpr int pictureHeight = 120;
    static constexpr int thumbnailWidth = 64;
    static constexpr int thumbnailHeight = 48;
    // At least one photograph in each collection; beyond this count the
    // folder would take more than a few gigabytes.
    static constexpr int fewestPhotos = 2;
    static constexpr int mostPhotos = 1000000;

    PhotoSetGenerator(quint64 seed, int count);

    // False with a one-line reason in `error` at the first step that fails.
    bool run(const QString &folder, QString &error);

    const SampleCameras &cameras() const { return m_cameras; }
    // The picture of photograph `number`: its colour, its number in black digits, the mark.
    static QImage picture(int number);

private:
    static SampleCameraCounts cameraCounts(int count);

    quint64 m_seed;
    SampleCameras m_cameras;
};
