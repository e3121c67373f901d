/*
 * Chooses how the reconstruction is turned, scaled and placed. The photographs with a GPS position
 * are expressed as east-north-up metres about their mean, and a robust similarity is fitted from
 * their camera centres to those points. Too few positions, too small a spread or a failed fit each
 * lead to a plain levelling turn instead, with the reason kept in the description. Both ways end
 * with y up.
 */
#include "DatasetFrame.h"

#include <cmath>

using korm::Point3d;

namespace {

constexpr double pi = 3.141592653589793;

// East-north-up metres to the model's axes: x east, y up, z south.
korm::Matrix44d enuToModel()
{
    // Row by row this reads x = east, y = up, z = -north: a point 10 m north and 2 m up lands at
    // (0, 2, -10). The determinant is +1, so nothing is mirrored.
    korm::Matrix44d m = korm::Matrix44d::zero();
    m(0, 0) = 1;
    m(1, 2) = 1;
    m(2, 1) = -1;
    m(3, 3) = 1;
    return m;
}

DatasetFrame levelled(const std::vector<Point3d> &ups, const QString &why)
{
    DatasetFrame frame;
    Point3d up;
    for (const Point3d &u : ups)
        up = up + u;
    const double length = korm::norm(up);
    // With no photographs, or up directions that cancel out, the sum has no direction and dividing
    // by its length would give NaN.
    frame.toModel = length > 0 ? rotationBetween(up * (1.0 / length), Point3d(0, 1, 0)) : korm::Matrix44d();
    frame.modelTransform = enuToModel();
    frame.description = QStringLiteral("no geo fit (%1): levelled by the photographs' mean up direction").arg(why);
    return frame;
}

}

DatasetFrame chooseFrame(const std::vector<Point3d> &centres, const std::vector<Point3d> &ups,
                         const std::vector<std::optional<GpsPosition>> &gps)
{
    std::vector<Point3d> from;
    std::vector<const GpsPosition *> positions;
    // gps and centres are parallel, so centres needs an entry for each index here. Pushing to both
    // lists together keeps from[i] and positions[i] on the same photograph.
    for (std::size_t i = 0; i < gps.size(); ++i)
        if (gps[i]) {
            from.push_back(centres[i]);
            positions.push_back(&*gps[i]);
        }
    if (positions.size() < 3)
        return levelled(ups, QStringLiteral("GPS on %1 photographs, 3 needed").arg(positions.size()));

    // The local tangent frame at the positions' mean, on the viewer's sphere.
    GpsPosition origin;
    double altitudeSum = 0;
    int altitudes = 0;
    for (const GpsPosition *p : positions) {
        origin.longitude += p->longitude / double(positions.size());
        origin.latitude += p->latitude / double(positions.size());
        if (p->altitude) {
            altitudeSum += *p->altitude;
            ++altitudes;
        }
    }
    // Photographs without an altitude are taken at the others' mean height.
    const double originAltitude = altitudes ? altitudeSum / altitudes : 0;
    const double metresPerDegree = 3600 * metresPerArcSecond;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees the factor is
    // 0.5, so 0.001 degree is about 55.7 m east instead of 111.3 m.
    const double eastFactor = std::cos(origin.latitude * pi / 180);
    std::vector<Point3d> to;
    double spread = 0;
    for (const GpsPosition *p : positions)
        to.emplace_back((p->longitude - origin.longitude) * metresPerDegree * eastFactor,
                        (p->latitude - origin.latitude) * metresPerDegree,
                        p->altitude.value_or(originAltitude) - originAltitude);
    for (const Point3d &t : to)
        spread = std::max(spread, korm::norm(t));
    // Positions this close together would leave the fit's rotation and scale to GPS noise.
    if (spread <= leastGpsSpread)
        return levelled(ups, QStringLiteral("GPS positions within %1 m").arg(spread, 0, 'f', 1));

    const SimilarityFit fit = fitSimilarityRobust(from, to, 1.0);
    if (!fit.ok)
        return levelled(ups, QStringLiteral("GPS positions or cameras on a line"));
    DatasetFrame frame;
    frame.geoReferenced = true;
    // The fit is applied first, then the axis change. The latter is a pure rotation, so fit.scale
    // is also the scale of the product.
    frame.toModel = enuToModel() * fit.transform;
    frame.scale = fit.scale;
    // Metric x is east metres over the cosine of the latitude: scale it back.
    korm::Matrix44d metricToEnu;
    metricToEnu(0, 0) = eastFactor;
    frame.modelTransform = enuToModel() * metricToEnu;
    // This is the same origin that was subtracted for the fit, in metric units without the
    // latitude factor; a different one would shift the GPS positions against the cameras.
    frame.metricOffset = {origin.longitude * metresPerDegree, origin.latitude * metresPerDegree, originAltitude};
    frame.rms = fit.rms;
    frame.rejected = fit.rejected;
    frame.used = int(to.size()) - fit.rejected;
    frame.description = QStringLiteral("geo fit on %1 photographs: RMS %2 m, %3 rejected, scale %4")
                            .arg(frame.used)
                            .arg(frame.rms, 0, 'f', 2)
                            .arg(frame.rejected)
                            .arg(fit.scale, 0, 'g', 6);
    return frame;
}
