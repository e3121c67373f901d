#pragma once
// The GL surface the scene needs: a compatibility profile for the
// fixed-function pipeline, and a depth buffer for hidden-surface removal.
#include <QSurfaceFormat>

QSurfaceFormat sceneSurfaceFormat();
