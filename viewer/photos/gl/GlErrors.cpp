#include <GL/glew.h>

#include "GlErrors.h"

namespace {

// Each flag is cleared by the read that returns it; a context that keeps
// answering (some do without a current context) must not hold the caller.
constexpr int mostFlags = 16;

}

unsigned int takeGlErrors()
{
    GLenum first = GL_NO_ERROR;
    for (int i = 0; i < mostFlags; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        if (first == GL_NO_ERROR)
            first = error;
    }
    return first;
}

QString glRefusalText(unsigned int error)
{
    return QStringLiteral("the graphics driver refused the texture (GL error 0x%1)")
        .arg(error, 4, 16, QLatin1Char('0'));
}
