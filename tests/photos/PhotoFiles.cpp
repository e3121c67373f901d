/*
 * Builds pictures and image files in memory whose contents follow from their arguments, and turns
 * DXT1 data back into pixels for comparison. The two JPEG makers string segments together with
 * appendSegment and singleCodeTable; numberedChain puts its level bytes behind the head from
 * ddsHead. decodeDxt1 and largestDifference serve the other direction, from bytes to pixels to one
 * number. The functions share no changing state, so they can be called in any order;
 * convertPicture alone needs the disk and another program.
 */
#include "PhotoFiles.h"

#include <QBuffer>
#include <QColor>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

namespace PhotoFiles {

QImage markedPicture(int width, int height)
{
    // The ramps run from 60 to at most 199, so neither corner square (10 and 245) can be mistaken
    // for them.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(60 + 140 * x / width, 60 + 140 * y / height, 120));
    // A quarter of the shorter side, but at least 8: 256 x 128 gets squares of 32. Below 16 pixels
    // on both sides the squares overlap and the light one, painted last, wins.
    const int mark = std::max(8, std::min(width, height) / 4);
    QPainter painter(&picture);
    painter.fillRect(0, 0, mark, mark, QColor(10, 10, 10));
    painter.fillRect(width - mark, height - mark, mark, mark, QColor(245, 245, 245));
    return picture;
}

QColor quadrantColor(int x, int y, int width, int height)
{
    static const QColor colors[4] = {Qt::red, Qt::green, Qt::blue, Qt::white};
    // The lower half adds 2 and the right half 1: in 256 x 128, pixel (200, 100) takes colour 3,
    // white. With an odd side the middle pixel belongs to the right or lower half.
    return colors[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

QImage quadrantPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelColor(x, y, quadrantColor(x, y, width, height));
    return picture;
}

QByteArray jpegBytes(const QImage &picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", quality);
    return bytes;
}

bool convertPicture(const QImage &picture, const QStringList &options, const QString &path, QString &error)
{
    // The folder goes with everything in it when this function returns, so path must lie
    // elsewhere. PNG loses nothing, so convert starts from the exact pixels.
    QTemporaryDir work;
    const QString png = work.filePath(QStringLiteral("picture.png"));
    if (!work.isValid() || !picture.save(png, "PNG")) {
        error = QStringLiteral("cannot write the picture for convert");
        return false;
    }
    QProcess convert;
    // The arguments go to the program as a list without a shell, so spaces in path need no
    // quoting.
    convert.start(QStringLiteral("convert"), QStringList{png} + options + QStringList{path});
    // The wait also returns false when the program could not be started, or after a minute.
    if (!convert.waitForFinished(60000) || convert.exitStatus() != QProcess::NormalExit || convert.exitCode() != 0) {
        error = QStringLiteral("convert failed (is ImageMagick installed?) ")
                + QString::fromLocal8Bit(convert.readAllStandardError());
        return false;
    }
    return true;
}

namespace {

void appendSegment(QByteArray &jpeg, uchar marker, const QByteArray &body)
{
    // The length is big-endian and counts its own two bytes but not the marker: a body of 65 bytes
    // is written as 67. It has 16 bits, so a body may hold at most 65533 bytes.
    jpeg += char(0xFF);
    jpeg += char(marker);
    jpeg += char((body.size() + 2) >> 8);
    jpeg += char((body.size() + 2) & 0xFF);
    jpeg += body;
}

// A Huffman table holding one symbol with the one-bit code 0.
QByteArray singleCodeTable(uchar tableClass, uchar symbol)
{
    // One byte for class and number, sixteen counts of codes by length, then the symbols. A count
    // of 1 at length one gives the single symbol the code 0.
    QByteArray table(1 + 16 + 1, '\0');
    table[0] = char(tableClass << 4);
    table[1] = 1;
    table[17] = char(symbol);
    return table;
}

}

QByteArray flatGrayJpeg(int width, int height)
{
    QByteArray jpeg("\xFF\xD8", 2);
    appendSegment(jpeg, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    // Precision, height, width, then one component with number 1, sampling 1 x 1 and quantization
    // table 0. The sides are split into two bytes, so 65535 is the largest.
    const char frame[] = {8, char(height >> 8), char(height & 0xFF), char(width >> 8), char(width & 0xFF), 1, 1, 0x11, 0};
    appendSegment(jpeg, 0xC0, QByteArray(frame, sizeof frame));
    appendSegment(jpeg, 0xC4, singleCodeTable(0, 0));    // DC: difference 0
    appendSegment(jpeg, 0xC4, singleCodeTable(1, 0x00)); // AC: end of block
    const char scan[] = {1, 1, 0x00, 0, 63, 0};
    appendSegment(jpeg, 0xDA, QByteArray(scan, sizeof scan));
    // A block is a 0 bit for the DC difference and a 0 bit for the end of block. 17 x 8 pixels
    // make 3 blocks, 6 bits, rounded up to 1 byte. Zero bytes also need none of the stuffing that
    // 0xFF would.
    const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
    jpeg += QByteArray(int((blocks * 2 + 7) / 8), '\0');
    return jpeg + QByteArray("\xFF\xD9", 2);
}

QByteArray manyScanGrayJpeg(int refinements)
{
    QByteArray jpeg("\xFF\xD8", 2);
    appendSegment(jpeg, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    const char frame[] = {8, 0, 8, 0, 8, 1, 1, 0x11, 0};
    appendSegment(jpeg, 0xC2, QByteArray(frame, sizeof frame));
    appendSegment(jpeg, 0xC4, singleCodeTable(0, 0));
    appendSegment(jpeg, 0xC4, singleCodeTable(1, 0x00));
    for (int coefficient = 0; coefficient < 64; ++coefficient)
        for (int pass = 0; pass <= refinements; ++pass) {
            // The first pass sends the high bits, each refinement one bit more.
            const int high = pass == 0 ? 0 : refinements - pass + 1, low = refinements - pass;
            // With 2 refinements the (high, low) pairs are (0, 2), (2, 1) and (1, 0). Both share
            // one byte, so refinements must stay below 16.
            const char scan[] = {1, 1, 0x00, char(coefficient), char(coefficient), char(high << 4 | low)};
            appendSegment(jpeg, 0xDA, QByteArray(scan, sizeof scan));
            jpeg += '\0'; // one zero bit per coefficient, padded
        }
    return jpeg + QByteArray("\xFF\xD9", 2);
}

QByteArray ddsHead(quint32 width, quint32 height, quint32 mipmapCount, const QByteArray &fourCC)
{
    QByteArray head(128, '\0');
    head.replace(0, 4, "DDS ");
    // The header's own size leaves out the four signature bytes: 4 + 124 = 128.
    qToLittleEndian<quint32>(124, head.data() + 4);
    qToLittleEndian<quint32>(height, head.data() + 12);
    qToLittleEndian<quint32>(width, head.data() + 16);
    qToLittleEndian<quint32>(mipmapCount, head.data() + 28);
    // The pixel format: its size, the flag of a compressed one, the code.
    qToLittleEndian<quint32>(32, head.data() + 76);
    qToLittleEndian<quint32>(4, head.data() + 80);
    // Cut or padded to four bytes, so the head stays 128 long; an empty code becomes four zero
    // bytes.
    head.replace(84, 4, fourCC.leftJustified(4, '\0', true));
    return head;
}

QByteArray numberedChain(quint32 width, quint32 height, int levels, quint32 mipmapCount)
{
    // mipmapCount goes into the header alone, while levels decides the bytes that follow, so a
    // test can make the two disagree.
    QByteArray file = ddsHead(width, height, mipmapCount);
    for (int k = 0; k < levels; ++k) {
        // Part blocks count whole: level 4 of 1000 x 600 is 62 x 37, so 16 x 10 blocks of 8 bytes,
        // 1280 bytes of value 5.
        const int w = std::max(1, int(width) >> k), h = std::max(1, int(height) >> k);
        file += QByteArray((w + 3) / 4 * ((h + 3) / 4) * 8, char(k + 1));
    }
    return file;
}

namespace {

QRgb rgb565(quint16 c)
{
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return qRgb(r * 255 / 31, g * 255 / 63, b * 255 / 31);
}

QRgb mix(QRgb a, QRgb b, int weightA, int weightB)
{
    // The weights must not add up to 0. Division rounds down: 255 and 0 mixed 2 to 1 give 170.
    const int total = weightA + weightB;
    return qRgb((qRed(a) * weightA + qRed(b) * weightB) / total, (qGreen(a) * weightA + qGreen(b) * weightB) / total,
                (qBlue(a) * weightA + qBlue(b) * weightB) / total);
}

}

QImage decodeDxt1(const uchar *blocks, int width, int height)
{
    // blocks must hold 8 bytes for each started 4 x 4 block, row by row; nothing here checks its
    // length.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int by = 0; by < (height + 3) / 4; ++by)
        for (int bx = 0; bx < (width + 3) / 4; ++bx, blocks += 8) {
            const quint16 c0 = qFromLittleEndian<quint16>(blocks), c1 = qFromLittleEndian<quint16>(blocks + 2);
            const QRgb p0 = rgb565(c0), p1 = rgb565(c1);
            // The order of the two raw 16-bit colours picks the mode: c0 above c1 gives two blends
            // in thirds, otherwise one halfway blend and black.
            const QRgb palette[4] = {p0, p1, c0 > c1 ? mix(p0, p1, 2, 1) : mix(p0, p1, 1, 1),
                                     c0 > c1 ? mix(p0, p1, 1, 2) : qRgb(0, 0, 0)};
            const quint32 indices = qFromLittleEndian<quint32>(blocks + 4);
            for (int i = 0; i < 16; ++i) {
                // Two bits per pixel, lowest first: i = 6 is column 2 of row 1, bits 12 and 13.
                // Pixels beyond the picture are skipped, as columns 62 and 63 are at width 62.
                const int x = bx * 4 + i % 4, y = by * 4 + i / 4;
                if (x < width && y < height)
                    picture.setPixel(x, y, palette[(indices >> (2 * i)) & 3]);
            }
        }
    return picture;
}

int largestDifference(const QImage &a, const QImage &b)
{
    // Channels differ by 255 at most, so 256 exceeds any tolerance that a real comparison could
    // meet.
    if (a.size() != b.size())
        return 256;
    const QImage first = a.convertToFormat(QImage::Format_RGB32), second = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y), q = second.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

}
