// The JPEG decoding of the photo tokens takes any bytes: a picture within the
// pixel limit or none, never a crash, a longjmp past live objects or a read
// out of bounds; a thumbnail is at most 256 pixels on its long side.
#include <photos/images/JpegDecode.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const QImage &picture, int longSideLimit)
{
    if (picture.isNull())
        return;
    if (qint64(picture.width()) * picture.height() > largestJpegPixels || picture.format() != QImage::Format_RGB32)
        abort();
    if (longSideLimit > 0 && std::max(picture.width(), picture.height()) > longSideLimit)
        abort();
    // Every row is there: the last pixel can be read.
    volatile QRgb last = picture.pixel(picture.width() - 1, picture.height() - 1);
    (void)last;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A whole picture has the size its file declares.
    QSize original;
    const QImage whole = decodeJpeg(data, qint64(size), 0, &original);
    check(whole, 0);
    if (!whole.isNull() && whole.size() != original)
        abort();
    check(decodeJpeg(data, qint64(size), 256), 256);
    return 0;
}
