/*
 * Asks Qt for the calling thread's context and its share group.
 */
#include "currentShareGroup.h"

#include <QOpenGLContext>

QObject *currentShareGroup()
{
    const QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? context->shareGroup() : nullptr;
}
