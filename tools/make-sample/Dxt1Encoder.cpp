/*
 * Compresses a picture and its mipmaps to DXT1 in memory, without an outside program.
 * encodeDxt1Chain writes one header, then scales each level and has encodeBlock fill its 8-byte
 * blocks in row order, largest level first. The level count from mipmapLevels sets both the header
 * field and the loop, so the two agree.
 */
#include "Dxt1Encoder.h"

#include "DdsChainWriter.h"
#include "LittleEndian.h"

#include <algorithm>
#include <array>

namespace {

constexpr int headerBytes = 128;
// Header fields (byte offsets) and flags of the DDS layout.
constexpr quint32 headerFlags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000; // caps, sides, format, mipmaps, size
constexpr quint32 fourCcFlag = 0x4;
constexpr quint32 textureCaps = 0x1000 | 0x8 | 0x400000; // texture, complex, mipmap

quint16 packed565(QRgb c) { return quint16(((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3)); }

QRgb unpacked565(quint16 c)
{
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // Repeating the high bits in the low ones spans the full range: 31 becomes 248 | 7 = 255, and
    // 0 stays 0.
    return qRgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

int distance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

// Weighted towards green, and used only to order a block's pixels.
int brightness(QRgb c) { return qRed(c) * 2 + qGreen(c) * 5 + qBlue(c); }

QRgb mix(QRgb a, QRgb b, int wa, int wb)
{
    const int w = wa + wb;
    return qRgb((qRed(a) * wa + qRed(b) * wb) / w, (qGreen(a) * wa + qGreen(b) * wb) / w,
                (qBlue(a) * wa + qBlue(b) * wb) / w);
}

// One 4 x 4 block at (x, y); pixels past the picture's edge repeat its last row and column.
void encodeBlock(const QImage &level, int x, int y, char *out)
{
    std::array<QRgb, 16> pixels;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            pixels[j * 4 + i] = level.pixel(std::min(x + i, level.width() - 1), std::min(y + j, level.height() - 1));
    // The end colours are two of the block's own pixels, not a fitted line through all of them.
    const auto [darkest, brightest] = std::minmax_element(
        pixels.begin(), pixels.end(), [](QRgb a, QRgb b) { return brightness(a) < brightness(b); });
    // Brightness order need not be packed order: pure green is brighter here than pure red (1275
    // against 510) but packs to 0x07E0 against 0xF800, hence the swap.
    quint16 c0 = packed565(*brightest), c1 = packed565(*darkest);
    // Four-colour blocks need c0 > c1; a flat block uses one colour throughout.
    if (c0 < c1)
        std::swap(c0, c1);
    // Built from the unpacked ends, so pixels are matched against colours after the loss to 16
    // bits.
    std::array<QRgb, 4> palette{unpacked565(c0), unpacked565(c1), 0, 0};
    palette[2] = mix(palette[0], palette[1], 2, 1);
    palette[3] = mix(palette[0], palette[1], 1, 2);
    quint32 indexes = 0;
    for (int p = 0; p < 16; ++p) {
        int best = 0;
        // The strict comparison keeps the lowest index on a tie.
        for (int k = 1; k < 4; ++k)
            if (distance(pixels[p], palette[k]) < distance(pixels[p], palette[best]))
                best = k;
        // Two bits per pixel, the first pixel lowest: pixel 5 lands in bits 10 and 11. Equal ends
        // select the three-colour mode, where index 3 means black, so index 0 is written.
        indexes |= quint32(c0 == c1 ? 0 : best) << (2 * p);
    }
    tessary::writeLE<quint16>(out, c0);
    tessary::writeLE<quint16>(out + 2, c1);
    tessary::writeLE<quint32>(out + 4, indexes);
}

QByteArray header(int width, int height, int levels)
{
    // Fields not written below stay zero.
    QByteArray head(headerBytes, '\0');
    char *h = head.data();
    std::copy_n("DDS ", 4, h);
    tessary::writeLE<quint32>(h + 4, 124);
    tessary::writeLE<quint32>(h + 8, headerFlags);
    tessary::writeLE<quint32>(h + 12, quint32(height));
    tessary::writeLE<quint32>(h + 16, quint32(width));
    // Counts the top level alone, not the whole chain.
    tessary::writeLE<quint32>(h + 20, quint32((width + 3) / 4 * ((height + 3) / 4) * 8));
    tessary::writeLE<quint32>(h + 28, quint32(levels));
    tessary::writeLE<quint32>(h + 76, 32);
    tessary::writeLE<quint32>(h + 80, fourCcFlag);
    std::copy_n("DXT1", 4, h + 84);
    tessary::writeLE<quint32>(h + 108, textureCaps);
    return head;
}

}

QByteArray encodeDxt1Chain(const QImage &image)
{
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    const int levels = mipmapLevels(picture.width(), picture.height());
    QByteArray file = header(picture.width(), picture.height(), levels);
    for (int k = 0; k < levels; ++k) {
        const int w = std::max(1, picture.width() >> k), h = std::max(1, picture.height() >> k);
        const QImage level = k == 0 ? picture : picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int columns = (w + 3) / 4, rows = (h + 3) / 4;
        // For a 5 x 5 level this is 2 x 2 blocks, 32 bytes, and the second row of blocks starts at
        // byte 16.
        QByteArray blocks(columns * rows * 8, '\0');
        for (int by = 0; by < rows; ++by)
            for (int bx = 0; bx < columns; ++bx)
                encodeBlock(level, bx * 4, by * 4, blocks.data() + (by * columns + bx) * 8);
        file += blocks;
    }
    return file;
}
