#pragma once
// A texture for a picture drawn over the view (the splash, the placeholder of
// a thumbnail, the map, the navigation pad): linear magnification, trilinear
// minification over generated mipmaps where the driver offers them, and edges
// clamped so that border texels do not blend in the opposite edge. Rows are
// uploaded as the picture holds them. The new texture is left bound.
#include <QImage>

unsigned int createPictureTexture(const QImage &picture);
