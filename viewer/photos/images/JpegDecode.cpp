#include "JpegDecode.h"

#include "BoxFilter.h"
#include "HugePagePicture.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

// jerror.h names some warnings only after jpeglib.h has set the library's options.
#include <jpeglib.h>
#include <jerror.h>

namespace {

// libjpeg's default error handler ends the process; this one returns to the
// decode's setjmp instead, where everything it allocated is released.
struct ErrorManager {
    jpeg_error_mgr library;
    std::jmp_buf failure;
};

[[noreturn]] void failDecode(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->failure, 1);
}

// Warnings about lost image data end the decode: a picture with grey or
// smeared parts is not shown as if it were the photograph. Warnings about
// metadata or stray bytes between segments are harmless and stay silent.
void onMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    switch (info->err->msg_code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        failDecode(info);
    default:
        break;
    }
}

void checkScanCount(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > largestJpegScans)
        failDecode(info);
}

// Everything of one decode that must outlive a longjmp out of it: the decode
// itself touches these only through a reference, and they are released by the
// caller, whether the decode returned or jumped.
struct Decoding {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    std::vector<JSAMPROW> rows;
    QImage image;
};

// The coarsest scaling in eighths that still leaves the long side at least
// target pixels; libjpeg applies it in the DCT, skipping most of the work.
unsigned int scaleEighths(int longSide, int target)
{
    unsigned int eighths = 1;
    while (eighths < 8 && (qint64(longSide) * eighths + 7) / 8 < target)
        ++eighths;
    return eighths;
}

// Adobe's CMYK JPEGs store inverted inks: each channel times black is the
// colour's channel.
void cmykToBgra(uchar *pixel, int count)
{
    for (int i = 0; i < count; ++i, pixel += 4) {
        const int black = pixel[3];
        const uchar red = uchar(pixel[0] * black / 255), green = uchar(pixel[1] * black / 255);
        pixel[0] = uchar(pixel[2] * black / 255);
        pixel[1] = green;
        pixel[2] = red;
        pixel[3] = 255;
    }
}

bool decode(Decoding &d, const uchar *bytes, qint64 size, int longSideLimit)
{
    d.info.err = jpeg_std_error(&d.errors.library);
    d.errors.library.error_exit = failDecode;
    d.errors.library.emit_message = onMessage;
    if (setjmp(d.errors.failure))
        return false;
    jpeg_create_decompress(&d.info);
    d.progress.progress_monitor = checkScanCount;
    d.info.progress = &d.progress;
    jpeg_mem_src(&d.info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&d.info, TRUE);
    if (qint64(d.info.image_width) * d.info.image_height > largestJpegPixels)
        return false;
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    const int longSide = int(std::max(d.info.image_width, d.info.image_height));
    if (longSideLimit > 0 && longSide > longSideLimit) {
        d.info.scale_num = scaleEighths(longSide, longSideLimit);
        d.info.scale_denom = 8;
    }
    jpeg_start_decompress(&d.info);
    const int width = int(d.info.output_width), height = int(d.info.output_height);
    d.image = newHugePagePicture(width, height);
    if (d.image.isNull())
        return false;
    d.rows.resize(size_t(height));
    for (int y = 0; y < height; ++y)
        d.rows[size_t(y)] = d.image.scanLine(y);
    while (d.info.output_scanline < d.info.output_height)
        jpeg_read_scanlines(&d.info, d.rows.data() + d.info.output_scanline,
                            d.info.output_height - d.info.output_scanline);
    jpeg_finish_decompress(&d.info);
    if (cmyk)
        for (int y = 0; y < height; ++y)
            cmykToBgra(d.rows[size_t(y)], width);
    return true;
}

// The size of the reduced picture, from the original's proportions.
QSize thumbnailSize(int width, int height, int longSideLimit)
{
    const int longSide = std::max(width, height), shortSide = std::min(width, height);
    const int reducedShort = std::max(1, int((qint64(shortSide) * longSideLimit + longSide / 2) / longSide));
    return width >= height ? QSize(longSideLimit, reducedShort) : QSize(reducedShort, longSideLimit);
}

}

QImage decodeJpeg(const uchar *bytes, qint64 size, int longSideLimit, QSize *originalSize)
{
    Decoding d;
    const bool decoded = decode(d, bytes, size, longSideLimit);
    const int width = int(d.info.image_width), height = int(d.info.image_height);
    jpeg_destroy_decompress(&d.info);
    if (originalSize)
        *originalSize = QSize(width, height);
    if (!decoded)
        return QImage();
    if (longSideLimit <= 0 || std::max(width, height) <= longSideLimit)
        return d.image;
    const QSize reduced = thumbnailSize(width, height, longSideLimit).boundedTo(d.image.size());
    return shrinkByBoxFilter(d.image, reduced.width(), reduced.height());
}
