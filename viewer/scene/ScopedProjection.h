#pragma once
// The projection and modelview that draw the scene, set for as long as the
// object lives and restored as they were when it goes: a perspective over a
// far plane four times the scene's largest side, seen from the camera. Needs
// the view's GL context current.
#include <korm/Shot.h>

class ImageCollectionRenderer;
class Model3D;

struct ProjectionSetting {
    float fieldOfView = 0;
    int viewWidth = 0;
    int viewHeight = 0;
    float largestSide = 1;
};

class ScopedProjection {
public:
    // Without a camera the modelview is the identity.
    ScopedProjection(const ProjectionSetting &setting, const korm::Shotf *camera);
    ~ScopedProjection();
    ScopedProjection(const ScopedProjection &) = delete;
    ScopedProjection &operator=(const ScopedProjection &) = delete;

    float nearPlane() const { return m_nearPlane; }
    float farPlane() const { return m_farPlane; }

private:
    float m_nearPlane = 0;
    float m_farPlane = 0;
};

// The side of the box the projection must hold: the renderer's bounds (the
// other group's cameras) when both groups exist, else its own cameras
// together with the model (null when none is drawn); 1 while nothing is known.
float largestSceneSide(const ImageCollectionRenderer *renderer, Model3D *model);
