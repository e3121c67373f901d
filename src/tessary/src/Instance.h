#pragma once
// The view state of one model in the patch pipeline.
#include "Frustum.h"

namespace tessary {

class Tessary;

class Instance {
public:
    explicit Instance(Tessary *tessary) : tessary(tessary) {}

    // One frame's work for the model, between the controller's beginFrame and
    // endFrame: take the view from GL (getView), set the load priorities
    // (prioritize) and draw the resident cut with the renderer's flags.
    void draw(bool getView, bool prioritize, int flags);

    Tessary *tessary;
    // -1: the controller's adaptive error applies.
    float targetError = -1;
    Frustum frustum;
};

}
