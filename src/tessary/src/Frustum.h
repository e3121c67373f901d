#pragma once
// The view volume of the current camera in model coordinates: its six planes,
// the eye position and the size of a pixel, for culling and screen-space error.
#include <korm/Matrix44.h>
#include <korm/Point3.h>

namespace tessary {

class Frustum {
public:
    struct Plane {
        korm::Point3f normal; // unit length, pointing into the frustum
        float offset = 0;     // normal . p for every point p on the plane
    };
    enum PlaneIndex { Bottom, Right, Top, Left, Near, Far, PlaneCount };

    // Reads the projection and modelview matrices and the viewport from the
    // current GL context.
    void getView();
    // The same from arrays as GL returns them: matrices column by column, the
    // viewport as x, y, width, height. A null argument is read from GL.
    void setView(const float *projection, const float *modelview, const int *viewport);
    // Derives planes, viewPoint and resolution from the view.
    void update();

    // Window coordinates to model coordinates, as gluUnProject.
    korm::Point3f unproject(float x, float y, float z) const;
    // 0 when the sphere reaches inside all four side planes; otherwise how far
    // it lies beyond the farthest of them. Near and far are not tested.
    float outside(const korm::Point3f &center, float radius) const;

    korm::Matrix44f projection; // row by row
    korm::Matrix44f modelview;  // row by row
    int viewport[4] = {0, 0, 1, 1};
    korm::Matrix44f combined; // projection x modelview
    korm::Matrix44f inverse;  // of combined
    Plane planes[PlaneCount];
    korm::Point3f viewPoint;
    // Model-space width of one pixel at distance 1 from the eye.
    float resolution = 0;
};

}
