#include "OutlineList.h"

// Only OpenGL 1.0 calls here: the toolkit's GL header serves, without GLEW.
#include <QOpenGLContext>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

struct GroupList {
    QPointer<QOpenGLContextGroup> group;
    GLuint name;
};

// Few entries: one per share group that has drawn outlines and still exists.
std::vector<GroupList> lists;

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
    // A destroyed group's address may come back as a new group's: forget it first.
    lists.erase(std::remove_if(lists.begin(), lists.end(), [](const GroupList &l) { return l.group.isNull(); }),
                lists.end());
    QOpenGLContextGroup *group = QOpenGLContextGroup::currentContextGroup();
    if (!group)
        return 0;
    for (const GroupList &l : lists)
        if (l.group == group)
            return l.name;
    const GLuint name = compile();
    lists.push_back({group, name});
    return name;
}
