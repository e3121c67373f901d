// A small reconstruction of the sample place made by the tests: the sample's
// own camera positions, one camera per supported lens model with real
// distortion, and for each image a few points of its own whose projections
// are painted as bright spots on its photograph. The projections are written
// here from the lens models' definitions, independently of the program.
#pragma once

#include <korm/Point3.h>

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace fixture {

struct Camera {
    int id = 0;
    QString model;
    int modelNumber = 0;
    int width = 160, height = 120;
    std::vector<double> params;
};

struct Image {
    int id = 0;
    int camera = 0;
    QString name;
    std::array<double, 4> q{1, 0, 0, 0}; // world to camera, camera y down and looking along +z
    korm::Point3d t;
    std::vector<int> points;             // indices into Model::points
};

struct Point {
    korm::Point3d position;
    std::array<int, 3> colour{200, 150, 100};
};

struct Model {
    std::vector<Camera> cameras;
    std::vector<Image> images;
    std::vector<Point> points;
};

// One camera of every supported model, two images each, on the sample's ground-level cameras.
Model sampleModel();

// The pixel (x right, y down, pixel centres at half-integers) where camera puts the point p of the world.
korm::Point3d projectPixel(const Camera &camera, const Image &image, const korm::Point3d &p);
// Where the camera centre stands.
korm::Point3d centreOf(const Image &image);

void writeText(const Model &model, const QString &folder);
void writeBinary(const Model &model, const QString &folder);

// The photograph of an image: grey, with a bright spot at each of its points.
QImage photograph(const Model &model, const Image &image);
bool savePhotographs(const Model &model, const QString &folder);

// EXIF written with the library the program reads it with.
bool writeExif(const QString &path, const QString &time, double latitude, double longitude, double altitude);

// The intensity-weighted centre of the bright spot near (x, y) in pixel-centre
// coordinates (x right, y down, from the corner); false when there is none.
bool spotCentre(const QImage &image, double x, double y, double &cx, double &cy);

}
