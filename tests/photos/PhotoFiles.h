#pragma once
// Pictures and image files for the photo token tests: made on the spot, some
// through ImageMagick's convert, which the tests compare our reading against.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace PhotoFiles {

// A smooth picture with a dark square in its top left corner and a light one
// in its bottom right, so that a flipped or mirrored copy cannot pass for it.
QImage markedPicture(int width, int height);
// Four plain quadrants (red, green, blue, white from the top left, row by row),
// whose borders fall on the 4 x 4 blocks of every DXT1 level down to 8 x 8.
QImage quadrantPicture(int width, int height);
QColor quadrantColor(int x, int y, int width, int height);

QByteArray jpegBytes(const QImage &picture, int quality = 95);

// Writes picture to path through convert with the given options before the
// output name (for example "-define dds:mipmaps=4"); false with why in error.
bool convertPicture(const QImage &picture, const QStringList &options, const QString &path, QString &error);

// A complete baseline JPEG of a flat mid grey (128) of any size, whose every
// 8 x 8 block takes only two bits: huge pictures in a few bytes.
QByteArray flatGrayJpeg(int width, int height);

// The 128-byte head of a DDS file with the fields our reader takes, its
// pixel format compressed as fourCC says.
QByteArray ddsHead(quint32 width, quint32 height, quint32 mipmapCount, const QByteArray &fourCC = "DXT1");
// A DDS file whose level k holds only bytes of value k + 1, as a reader that
// looks in the wrong place would show; levels sides halve down to 1.
QByteArray numberedChain(quint32 width, quint32 height, int levels, quint32 mipmapCount);

// A progressive JPEG of one flat grey 8 x 8 block whose every coefficient comes
// in a first scan and refinements more scans: 64 x (refinements + 1) scans.
QByteArray manyScanGrayJpeg(int refinements);

// The pixels of one DXT1 level.
QImage decodeDxt1(const uchar *blocks, int width, int height);

// The largest difference of one colour channel between two pictures of one
// size (alpha ignored); 256 when their sizes differ.
int largestDifference(const QImage &a, const QImage &b);

}
