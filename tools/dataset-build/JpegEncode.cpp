/*
 * Compresses a picture in memory and turns the library's fatal errors into an empty result. The
 * caller's frame holds the compression state, so it can still be reached after an error has jumped
 * out of the encoding function.
 */
#include "JpegEncode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

struct ErrorManager {
    // Must stay the first member: failEncode casts the library's pointer to this field back to the
    // whole struct.
    jpeg_error_mgr library;
    std::jmp_buf failure;
};

[[noreturn]] void failEncode(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->failure, 1);
}

// What must outlive a longjmp out of the encode.
struct Encoding {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
};

bool encode(Encoding &e, const QImage &picture, int quality)
{
    e.info.err = jpeg_std_error(&e.errors.library);
    e.errors.library.error_exit = failEncode;
    // Set before the compressor is created, because a library call from there on may fail and jump
    // back here.
    if (setjmp(e.errors.failure))
        return false;
    jpeg_create_compress(&e.info);
    jpeg_mem_dest(&e.info, &e.buffer, &e.size);
    e.info.image_width = JDIMENSION(picture.width());
    e.info.image_height = JDIMENSION(picture.height());
    e.info.input_components = 4;
    e.info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, quality, TRUE);
    jpeg_start_compress(&e.info, TRUE);
    while (e.info.next_scanline < e.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.constScanLine(int(e.info.next_scanline)));
        jpeg_write_scanlines(&e.info, &row, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

}

QByteArray encodeJpeg(const QImage &source, int quality)
{
    if (source.isNull())
        return {};
    // Both formats share one 32-bit layout, so neither needs converting; the encoder ignores the
    // fourth byte.
    const QImage picture = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
        ? source
        : source.convertToFormat(QImage::Format_RGB32);
    Encoding e;
    const bool encoded = encode(e, picture, quality);
    jpeg_destroy_compress(&e.info);
    QByteArray bytes;
    // The size is final once jpeg_finish_compress has run, so the bytes are copied on success
    // alone, before the buffer is freed.
    if (encoded)
        bytes = QByteArray(reinterpret_cast<const char *>(e.buffer), qsizetype(e.size));
    std::free(e.buffer);
    return bytes;
}
