#pragma once
// The camera through which the viewer shows a pose: its perspective takes a
// fixed vertical field of view over the whole view, with the principal point
// in the view's centre, whatever the pose's own intrinsics. Rendering the
// model with it gives the frame the viewer must draw.
#include <korm/Shot.h>

korm::Shotd viewerCamera(const korm::Shotd &pose, int width, int height, double verticalFieldOfViewDegrees);
