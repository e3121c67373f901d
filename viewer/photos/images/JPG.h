#pragma once
// A JPEG file, local or over HTTP ("http://" or "https://" in any letter
// case), of at most MDataSource::largestPictureBytes. Level 0 is the whole
// photograph, reduced to the largest texture side of the graphics card when
// it is larger (many drivers stop at 8192 pixels, below the long side of
// today's cameras); any other level is a thumbnail decoded at reduced scale,
// at most thumbnailLongSide pixels on its long side, so that a strip of
// thumbnails never costs full decodes and full-size budgets.
#include "ImageFormat.h"

#include <QImage>
#include <QString>

#include <atomic>

class JPG : public ImageFormat {
public:
    static constexpr int thumbnailLongSide = 256;

    explicit JPG(const QString &path) : m_path(path) {}

    // The size of the last decoded picture, -1 before the first; kept after dropRam.
    int width(int level) override;
    int height(int level) override;
    qint64 byteSize(int level) override;
    uchar *data() override;
    uint texture() override;
    bool loadRam(int level) override;
    bool dropRam(int level) override;
    bool loadGpu(int level) override;
    bool dropGpu(int level) override;

    // The last decoded picture's width over the file's: 1 for a photograph
    // decoded whole, less for a reduced one.
    float scale() const { return m_scale; }

private:
    QString m_path;
    QImage m_image;
    std::atomic<uint> m_tex{0};
    int m_width = -1;
    int m_height = -1;
    float m_scale = 1;
};

// Bytes of a texture of 32-bit pixels, a third more with its generated
// mipmaps; -1 when a side is unknown (negative).
qint64 textureBytes(int width, int height, bool mipmapped);
