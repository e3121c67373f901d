#pragma once
// Where the photographs of a collection were taken, in the dataset's metric
// frame (x east, y north, z up, relative to the metric offset), each with the
// index of its photograph, so that a dot always stands for its own photograph
// whichever photographs have no place on the map.
#include <korm/Matrix44.h>
#include <korm/Point3.h>

#include <vector>

class ImageCollection;

struct MapPosition {
    // The photograph's index among the collection's shots, as the collection
    // renderer numbers them.
    int photo = -1;
    korm::Point3d position;
    // `depth` along the camera's z axis from its viewpoint: behind the camera,
    // which looks along -z.
    korm::Point3d directionPoint;
};

// One entry per shot with a usable depth (a finite one other than 0), in shot
// order. The position is the camera's viewpoint; with cameraMode false it is
// the photograph's GPS position instead, where the photograph has GPS texts
// (a time other than "0.0").
std::vector<MapPosition> mapPositions(const ImageCollection &collection, const korm::Matrix44d &modelTransform,
                                      const korm::Point3d &metricOffset, bool cameraMode);
