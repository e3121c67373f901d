#pragma once
// A DDS file of DXT1 blocks with the whole mipmap chain, encoded here rather
// than by an outside program: fast enough for thousands of small thumbnails.
// Each block takes the two colours farthest apart along its brightest and
// darkest pixels as its ends, which suits flat, painted pictures.
#include <QByteArray>
#include <QImage>

// The whole file: header, then every level down to 1 x 1, largest first.
QByteArray encodeDxt1Chain(const QImage &image);
