#pragma once
// Writes a dataset index (.qdx) the viewer's index reader takes: model, frame,
// start camera, background, lighting and the photo collections. Cameras are
// given in the model's frame; a collection with a shot frame gets its cameras
// written in that frame, so that the reader's mapping brings them back.
#include <korm/Matrix44.h>
#include <korm/Shot.h>

#include <QString>

#include <optional>
#include <vector>

struct IndexShot {
    QString colormap;   // "./..." relative to the index
    QString thumbnail;
    double depth = 0;
    QString longitude, latitude, altitude, time;
    korm::Shotd camera;
};

struct IndexCollection {
    QString name;
    bool topBar = false;
    double shotColor[3] = {1, 1, 1};
    std::optional<korm::Matrix44d> shotFrame; // a similarity
    std::vector<IndexShot> shots;
};

struct SampleIndex {
    QString model;
    korm::Matrix44d transform;
    korm::Point3d metricOffset;
    QString mapName;
    korm::Point3d mapTopCorner, mapBottomCorner;
    korm::Shotd startCamera;
    double background[3] = {0, 0, 0};
    std::vector<IndexCollection> collections;
};

// The camera as it is written inside a collection with the given shot frame.
korm::Shotd cameraInFrame(const korm::Shotd &camera, const korm::Matrix44d &frame);

// False with a one-line reason when the file could not be written.
bool writeIndex(const SampleIndex &index, const QString &path, QString &error);
