#pragma once
// Holds the navigation camera; subclasses decide how input moves it.
#include <korm/Shot.h>

class camera_controller {
public:
    explicit camera_controller(const korm::Shotf &camera) : m_current(camera) {}
    virtual ~camera_controller() = default;

    // Jumps to `camera`: intrinsics, rotation and viewpoint.
    virtual void set(const korm::Shotf &camera) { m_current = camera; }
    korm::Shotf current() const { return m_current; }

protected:
    korm::Shotf m_current;
};
