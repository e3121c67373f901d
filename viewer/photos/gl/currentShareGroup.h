#pragma once
// The share group of the current OpenGL context: texture names belong to it
// and go with it. Kept apart from GLEW, whose header Qt's GL headers cannot
// follow. Null when no context is current.
class QObject;

QObject *currentShareGroup();
