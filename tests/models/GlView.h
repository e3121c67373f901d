#pragma once
// The GL side of the model drawing tests: the context's entry points, and a
// cleared square view with a known projection. Includes GLEW, so it comes
// before any other GL header.
#include <GL/glew.h>

#include "OffscreenFrame.h"

#include <QColor>

namespace GlView {

constexpr int side = 64;
inline const QColor background(0, 0, 51);

// Creates the frame and resolves the GL entry points.
inline bool create(OffscreenFrame &frame)
{
    if (!frame.create())
        return false;
    const GLenum glew = glewInit();
    // 4: no GLX display on an EGL platform; the entry points are there all the same.
    return glew == GLEW_OK || glew == 4;
}

// Clears the whole frame to the background and sets the projection: the cube
// [-1, 1]^2 seen from the origin, as a frustum from depth 1 or orthographically
// between depths 0.5 and 10. The modelview is the identity.
inline void begin(bool perspective)
{
    glViewport(0, 0, side, side);
    glClearColor(GLclampf(background.redF()), GLclampf(background.greenF()), GLclampf(background.blueF()), 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (perspective)
        glFrustum(-1, 1, -1, 1, 1, 100);
    else
        glOrtho(-1, 1, -1, 1, 0.5, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}
