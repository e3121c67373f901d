#pragma once
// JPEG encoding with libjpeg-turbo from 32-bit pictures (QImage's RGB32).
#include <QByteArray>
#include <QImage>

// Empty when the picture cannot be encoded.
QByteArray encodeJpeg(const QImage &picture, int quality);
