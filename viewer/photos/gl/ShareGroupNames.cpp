#include "ShareGroupNames.h"

#include <QOpenGLContext>

#include <algorithm>

QObject *ShareGroupNames::currentGroup()
{
    // A destroyed group's address may come back as a new group's: forget it first.
    names.erase(std::remove_if(names.begin(), names.end(), [](const Entry &e) { return e.group.isNull(); }),
                names.end());
    return QOpenGLContextGroup::currentContextGroup();
}

unsigned int ShareGroupNames::find(const QObject *group) const
{
    for (const Entry &e : names)
        if (e.group == group)
            return e.name;
    return 0;
}
