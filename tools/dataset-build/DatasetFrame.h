#pragma once
// Where the dataset's model frame lies. The model frame is levelled with y up
// (x east, y up, z south when the place is known), because the viewer turns
// about the world's y axis. With GPS on at least three photographs spread
// over more than a few metres, a robust similarity from the reconstruction's
// camera centres to local east-north-up metres puts the model in metres on
// the map; the index's frame then maps the viewer's metric frame
// (equirectangular: longitude seconds times k, no latitude factor, relative
// to the metric offset) onto it, so that the GPS positions and the fitted
// cameras agree. Without enough GPS the reconstruction is only turned so that
// the photographs' mean up direction becomes +y (a plan view on the minimap).
#include "SimilarityFit.h"

#include <korm/Matrix44.h>
#include <korm/Point3.h>

#include <QString>

#include <optional>
#include <vector>

// The viewer's metres per second of arc: 6378137 m * pi / 648000.
constexpr double metresPerArcSecond = 30.922080775909325;

struct GpsPosition {
    double longitude = 0, latitude = 0; // decimal degrees
    std::optional<double> altitude;     // metres
};

struct DatasetFrame {
    bool geoReferenced = false;
    korm::Matrix44d toModel;          // reconstruction to model frame, a similarity
    double scale = 1;                 // of toModel
    korm::Matrix44d modelTransform;   // the index's frame transform: metric frame to model
    korm::Point3d metricOffset;
    double rms = 0;                   // of the fit, metres
    int used = 0, rejected = 0;       // photographs in the fit
    QString description;              // one line for the summary
};

// The smallest spread (largest distance from the positions' centre) that makes a fit.
constexpr double leastGpsSpread = 5.0;

// centres: the cameras' centres in the reconstruction; ups: their up
// directions there (unit vectors); gps: each photograph's position, if any.
DatasetFrame chooseFrame(const std::vector<korm::Point3d> &centres, const std::vector<korm::Point3d> &ups,
                         const std::vector<std::optional<GpsPosition>> &gps);
