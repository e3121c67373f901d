#pragma once
// Shrinks a picture of 32-bit pixels by averaging, for each pixel of the
// result, the box of source pixels it covers. The result must be no larger
// than the source in either direction, and at least 1 x 1.
#include <QImage>

QImage shrinkByBoxFilter(const QImage &source, int width, int height);
