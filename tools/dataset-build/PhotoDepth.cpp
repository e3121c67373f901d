/*
 * Gives each photograph a typical distance: the median depth of the points it observes or, when
 * none of those lies in front of it, of the reconstruction's points that do. Results are in the
 * order of the images.
 */
#include "PhotoDepth.h"

#include "ViewerShot.h"

#include <algorithm>

namespace {

// Reorders its argument. An even count yields the upper middle value, so {1, 2, 3, 4} gives 3; an
// empty list gives 1.
double median(std::vector<double> &values)
{
    if (values.empty())
        return 1;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}

std::vector<double> medianDepths(const Reconstruction &reconstruction)
{
    std::vector<double> depths;
    depths.reserve(reconstruction.images.size());
    std::vector<double> along;
    for (const ReconImage &image : reconstruction.images) {
        const korm::Matrix44d r = quaternionMatrix(image.q);
        const auto depthOf = [&](const korm::Point3d &p) {
            // The third row of R p + t: the distance along the viewing axis, not the straight-line
            // distance.
            return r(2, 0) * p.x + r(2, 1) * p.y + r(2, 2) * p.z + image.t.z;
        };
        along.clear();
        // A point behind the camera is a mismatch of the reconstruction's, not a depth.
        for (int point : image.points)
            if (const double d = depthOf(reconstruction.points[std::size_t(point)].position); d > 0)
                along.push_back(d);
        if (along.empty())
            for (const ReconPoint &point : reconstruction.points)
                if (const double d = depthOf(point.position); d > 0)
                    along.push_back(d);
        depths.push_back(median(along));
    }
    return depths;
}
