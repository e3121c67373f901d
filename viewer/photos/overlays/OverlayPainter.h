#pragma once
// Draws an overlay over the 3D view with the fixed-function pipeline, leaving
// every GL state, the viewport and both matrices as it found them. The view's
// context must be current.
#include "OverlayDrawing.h"

class OverlayTexture;

void paintOverlay(const OverlayDrawing &drawing, OverlayTexture &picture);
