#pragma once
// A bounding sphere as the Tessary index stores it: centre and radius in f32.
#include "korm/Point3.h"

namespace tessary {

struct Sphere {
    korm::Point3f center;
    float radius = 0;
};

}
