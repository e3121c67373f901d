/*
 * Keeps a pose's rotation and viewpoint and derives fresh intrinsics from the view.
 */
#include "ViewerCamera.h"

#include <cmath>

korm::Shotd viewerCamera(const korm::Shotd &pose, int width, int height, double verticalFieldOfViewDegrees)
{
    constexpr double pi = 3.141592653589793;
    korm::Shotd camera;
    camera.rotation = pose.rotation;
    camera.viewpoint = pose.viewpoint;
    // With 1 mm pixels, 600 rows at 90 degrees give 300.
    camera.FocalMm = 0.5 * height / std::tan(0.5 * verticalFieldOfViewDegrees * pi / 180.0);
    camera.ViewportPx = {width, height};
    camera.PixelSizeMm = {1, 1};
    camera.CenterPx = {0.5 * width, 0.5 * height};
    return camera;
}
