#pragma once
// Which photographs see a point of the model. A camera sees it when the point
// lies in front of it, no deeper along its axis than depthReach times its
// projection depth, inside its image rectangle (the principal point taken at
// the image centre, as photographs are drawn), and on the side of the surface
// it was seen from, at an angle less grazing than grazingCosine. They are
// ranked by the surface one image pixel covers at the point, the distance over
// the focal length in pixels and over the cosine of the viewing angle: near,
// frontal and long-focus photographs show the point in the most detail.
// Plain geometry, without GL: a few operations per camera, no allocation but
// the result.
#include <korm/Shot.h>

#include <QVector>

#include <vector>

class PhotoPointSearch {
public:
    // A photograph's projection depth is where its subject lies; what lies
    // much deeper is background, shown too small to help.
    static constexpr float depthReach = 2.0f;
    // Cosine of 85 degrees: nearer the surface's plane a view shows it as a line.
    static constexpr float grazingCosine = 0.087f;

    // `normal` is the surface's unit normal at `point` on the side seen from
    // `eye`, or zero when it is not known; the direction towards the eye then
    // stands in for it.
    PhotoPointSearch(const korm::Point3f &point, const korm::Point3f &normal, const korm::Point3f &eye);

    // `depth` is the photograph's projection depth; 0 or less sets no limit.
    bool sees(const korm::Shotf &camera, float depth) const;
    // The surface one image pixel of the camera covers at the point; smaller is better.
    float footprint(const korm::Shotf &camera) const;
    // The photographs that see the point, best first; equal footprints keep
    // their order. depths[i] belongs to cameras[i].
    std::vector<int> find(const QVector<korm::Shotf> &cameras, const QVector<float> &depths) const;

private:
    korm::Point3f point;
    // Unit: the side of the surface a camera must be on.
    korm::Point3f facing;
};
