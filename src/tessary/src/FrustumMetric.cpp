/*
 * Turns a model-space error into pixels by dividing it by the size of a pixel at the near side of
 * the node's sphere. getView() must have prepared the frustum first, or its owner must have
 * assigned one.
 */
#include "FrustumMetric.h"

#include <cmath>

namespace tessary {

namespace {

// Nearer than this the error would grow without bound.
constexpr float minimumDistance = 0.1f;
constexpr float culledScale = 1.0f / 1000;

}

void FrustumMetric::getView(const float *projection, const float *modelview, const int *viewport)
{
    frustum.setView(projection, modelview, viewport);
    frustum.update();
}

float FrustumMetric::metric(const korm::Point3f &center, float radius, float error, bool &visible)
{
    visible = true;
    const korm::Point3f toEye = center - frustum.viewPoint;
    float distance = korm::norm(toEye) - radius;
    if (distance < minimumDistance)
        distance = minimumDistance;
    // With resolution 0.001, an error of 0.02 at distance 5 gives 0.02 / 0.005 = 4 pixels.
    const float pixels = error / (frustum.resolution * distance);
    if (culling && frustum.outside(center, radius) > 0) {
        visible = false;
        return pixels * culledScale;
    }
    return pixels;
}

}
