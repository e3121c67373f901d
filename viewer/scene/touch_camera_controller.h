#pragma once
// Moves the navigation camera by keyboard, wheel and mouse drags: translations
// along the camera's own axes and turns about its up (or a fixed world up) and
// right axes.
#include "CameraGlide.h"
#include "camera_controller.h"

#include <korm/Point3.h>

#include <QElapsedTimer>

#include <optional>

// How move() takes its three numbers.
enum class MoveMode { Translate = 0, Turn = 1 };

class touch_camera_controller : public camera_controller {
public:
    touch_camera_controller(const korm::Shotf &camera, float step, bool fixedUp);

    float step() const { return m_step; }
    korm::Point3f upAxis() const { return m_upAxis; }
    bool fixedUp() const { return m_fixedUp; }

    // Jumps to `camera`, ending any glide.
    void set(const korm::Shotf &camera) override;

    // Starts a glide from where the camera is towards `camera`, over a scene
    // of size `extent`; advance() moves along it.
    void animateTo(const korm::Shotf &camera, float extent);
    bool animating() const { return glide.has_value(); }
    // The camera takes its place on the glide at this moment; at the end it
    // is the destination exactly and the glide is over.
    void advance();
    // The camera stays where the glide has brought it.
    void stopAnimation() { glide.reset(); }

    // Ends any glide where it is, then: Translate moves by step * (a right, b
    // forward, c up). Turn: a pixels of horizontal drag yaw 0.2 degree each; b
    // pixels of vertical drag pitch -0.05 degree each, only for a purely
    // vertical drag (a == 0); c is ignored.
    void move(MoveMode mode, float a, float b, float c);

private:
    void translate(float right, float forward, float up);
    void turn(float horizontal, float vertical);

    std::optional<CameraGlide> glide;
    QElapsedTimer clock;
    float m_step;
    korm::Point3f m_upAxis{0, 1, 0};
    bool m_fixedUp;
};
