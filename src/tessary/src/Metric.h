#pragma once
// How large a node's geometric error looks from the current view.
#include <korm/Point3.h>

namespace tessary {

class Metric {
public:
    virtual ~Metric() = default;
    // Takes the view from GL-style arrays (matrices column by column, viewport
    // x, y, width, height); a null argument is read from the current GL state.
    virtual void getView(const float *projection = nullptr, const float *modelview = nullptr,
                         const int *viewport = nullptr) = 0;
    // The error of a node with this bounding sphere, as seen; visible tells
    // whether the sphere may be in view.
    virtual float metric(const korm::Point3f &center, float radius, float error, bool &visible) = 0;
    // A part of the error that does not depend on the node.
    virtual float baseError() = 0;
};

}
