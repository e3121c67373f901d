#pragma once
// The photographs of the sample: where each camera stands, where it looks,
// when it was taken. Ground-level photos walk round the square; oblique ones
// look down on it from high up. Cameras are in pixel units (focal length in
// pixels, pixel size 1 x 1, principal point at the image centre), as the
// converter makes them, so that both describe the same camera.
#include "SampleRandom.h"

#include <korm/Shot.h>

#include <QString>
#include <QtGlobal>

#include <vector>

struct SamplePhoto {
    QString name;        // file name without folder and suffix, e.g. "ground_07"
    int collection = 0;  // 0 ground level, 1 oblique
    korm::Shotd camera;  // in the model's frame
    double depth = 0;    // how far in front of the camera the picture is projected
    QString time;        // "yyyy:MM:dd hh:mm:ss"
};

struct SampleCameraCounts {
    int ground = 40;
    int oblique = 12;
    int width = 1024;
    int height = 768;
};

class SampleCameras {
public:
    SampleCameras(quint64 seed, const SampleCameraCounts &counts);

    const std::vector<SamplePhoto> &photos() const { return m_photos; }

    // A camera at eye looking at target with world y up in the picture.
    static korm::Shotd lookAt(const korm::Point3d &eye, const korm::Point3d &target, double focalPx, int width,
                              int height);
    // A camera straight above centre looking down, north (-z) at the top of the picture.
    static korm::Shotd lookDown(const korm::Point3d &centre, double height, double focalPx, int width, int pixelHeight);

private:
    static QString timeText(int index, int count, SampleRandom &random);

    std::vector<SamplePhoto> m_photos;
};
