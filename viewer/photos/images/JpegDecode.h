#pragma once
// JPEG decoding from memory straight into the layout the texture upload takes:
// 32-bit pixels in the byte order blue, green, red, alpha (QImage's RGB32 on
// little-endian machines), alpha opaque.
#include <QImage>

// The pixel count above which a picture is refused before anything is
// allocated for it: 2^28 pixels (16384 x 16384, 1 GiB decoded) is as large as
// the textures of common drivers go, so a header claiming more is either hostile
// or a picture that could never be shown.
constexpr qint64 largestJpegPixels = qint64(1) << 28;

// A progressive JPEG may repeat scans without end, each one a pass over the
// whole picture; real encoders write a dozen at most.
constexpr int largestJpegScans = 500;

// The whole picture when longSideLimit is 0; otherwise a reduced picture whose
// long side is at most longSideLimit, with the aspect of the original (a
// smaller picture comes whole). Null when the bytes are not a complete JPEG:
// corrupt or truncated data, a picture over largestJpegPixels, or over
// largestJpegScans scans. originalSize, when given, receives the size the
// file declares (empty when its header cannot be read).
QImage decodeJpeg(const uchar *bytes, qint64 size, int longSideLimit = 0, QSize *originalSize = nullptr);
