#pragma once
// Moves the navigation camera by keyboard, wheel and mouse drags: translations
// along the camera's own axes and turns about its up (or a fixed world up) and
// right axes.
#include "camera_controller.h"

#include <korm/Point3.h>

class touch_camera_controller : public camera_controller {
public:
    touch_camera_controller(const korm::Shotf &camera, float step, bool fixedUp);

    float step() const { return m_step; }
    korm::Point3f upAxis() const { return m_upAxis; }
    bool fixedUp() const { return m_fixedUp; }

    // The animated move towards `camera` over a scene of size `extent`; this
    // controller does not animate, so the camera stays where it is.
    void animateTo(const korm::Shotf &camera, float extent);

    // Mode 0 translates by step * (a right, b forward, c up). Mode 1 turns: a
    // pixels of horizontal drag yaw 0.2 degree each; b pixels of vertical drag
    // pitch -0.05 degree each, only for a purely vertical drag (a == 0); c is
    // ignored. Other modes do nothing.
    void move(int mode, float a, float b, float c);

private:
    void translate(float right, float forward, float up);
    void turn(float horizontal, float vertical);

    float m_step;
    korm::Point3f m_upAxis{0, 1, 0};
    bool m_fixedUp;
};
