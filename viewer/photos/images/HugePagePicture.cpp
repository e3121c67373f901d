/*
 * Maps anonymous memory, aligns the pixels inside it and wraps them in a QImage that unmaps the
 * whole when its last copy goes.
 */
#include "HugePagePicture.h"

#include <sys/mman.h>

namespace {

constexpr size_t hugePage = size_t(2) << 20;

// Kept because munmap needs the mapping's own start and length, and the pixels usually start
// later.
struct Mapping {
    void *base;
    size_t length;
};

void unmap(void *info)
{
    const Mapping *mapping = static_cast<Mapping *>(info);
    munmap(mapping->base, mapping->length);
    delete mapping;
}

}

QImage newHugePagePicture(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(height);
    // One huge page more, to start the pixels on a huge page boundary.
    const size_t length = bytes + hugePage;
    void *base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return QImage();
    // Rounds up to the next 2 MB boundary: 0x300000 becomes 0x400000, an aligned address stays.
    const quintptr aligned = (quintptr(base) + hugePage - 1) & ~quintptr(hugePage - 1);
    uchar *pixels = reinterpret_cast<uchar *>(aligned);
    madvise(pixels, bytes, MADV_HUGEPAGE);
    return QImage(pixels, width, height, bytesPerLine, QImage::Format_RGB32, unmap, new Mapping{base, length});
}
