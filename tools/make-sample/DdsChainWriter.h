#pragma once
// Writes a picture as a DDS file of DXT1 blocks with its whole mipmap chain,
// down to 1 x 1. ImageMagick's convert compresses each level; it writes
// mipmaps only for power-of-two sizes, so the levels are made here and the
// files joined under one header.
#include <QImage>
#include <QString>

// False with a one-line reason when convert is missing or fails, or the file
// cannot be written.
bool writeDxt1Chain(const QImage &image, const QString &path, QString &error);

// The number of levels from w x h down to 1 x 1.
int mipmapLevels(int width, int height);
