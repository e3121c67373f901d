#include "OutlineList.h"

#include <photos/gl/ShareGroupNames.h>

// Only OpenGL 1.0 calls here: the toolkit's GL header serves, without GLEW.
#include <QOpenGLContext>

namespace {

ShareGroupNames lists;

GLuint compile()
{
    const GLuint name = glGenLists(1);
    glNewList(name, GL_COMPILE);
    glNormal3f(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, -1);
    glVertex3f(1, -1, -1);
    glVertex3f(1, 1, -1);
    glVertex3f(-1, 1, -1);
    glEnd();
    glEndList();
    return name;
}

}

unsigned int OutlineList::ensure()
{
    return lists.ensure(compile);
}
