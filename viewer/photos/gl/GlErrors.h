#pragma once
// The error flags of the current OpenGL context, for uploads that must know
// whether the driver took them: read and cleared before, so that the check
// after sees only what the upload's own calls caused. Free of GL headers.
#include <QString>

// The first error pending, 0 (GL_NO_ERROR) when none; clears them all.
unsigned int takeGlErrors();
// "the graphics driver refused the texture (GL error 0x0501)"
QString glRefusalText(unsigned int error);
