#pragma once
// How a map picture lies in the dataset's metric frame: it spans the box of
// its two corners, north up, one picture row after another southward.
#include "OverlayDrawing.h"

#include <korm/Point3.h>
#include <korm/Box3.h>

#include <QPoint>
#include <QRect>
#include <QSize>

// Both corners differ in x and in y.
bool spansArea(const korm::Point3d &bottom, const korm::Point3d &top);

// The pixel of a picture of `size` at the metric point p, the picture spanning
// the box of the corners and p itself: a point outside the corners lands on
// the nearest edge. The corners must span an area.
QPoint mapPixel(const korm::Point3d &p, const korm::Point3d &bottom, const korm::Point3d &top, QSize size);

// The box with `margin` more on its four sides; z is kept.
korm::Box3d widened(const korm::Box3d &box, double margin);

// The part of the picture that covers `area`, cut at the picture's edges; at
// least one pixel.
QRect mapCrop(const korm::Box3d &area, const korm::Point3d &bottom, const korm::Point3d &top, QSize size);

// Where the picture lies within `area`: the area cut at the corners (empty
// when the area lies beside the map).
OverlayArea mapPart(const korm::Box3d &area, const korm::Point3d &bottom, const korm::Point3d &top);
