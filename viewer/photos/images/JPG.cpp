#include <GL/glew.h>

#include "JPG.h"

#include "BoxFilter.h"
#include "JpegDecode.h"
#include <photos/gl/GlErrors.h>
#include <photos/gl/maxTextureSize.h>

#include <HttpRequest.h>
#include <dataset/MFileSource.h>
#include <dataset/MHttpSource.h>

#include <algorithm>
#include <memory>

namespace {

// Bytes handed to the driver per call. A texture call holds a lock that the
// display's context shares, so one call for a whole photograph (and a driver
// built mipmap chain after it) would stall the frames drawn meanwhile.
constexpr int uploadStripBytes = 256 * 1024;

// Allocates one level and fills it in strips of rows.
void uploadLevel(int level, const QImage &picture)
{
    const int width = picture.width();
    const int height = picture.height();
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    const int rowsPerStrip = std::max(1, int(uploadStripBytes / picture.bytesPerLine()));
    for (int y = 0; y < height; y += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, height - y);
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, y, width, rows, GL_BGRA, GL_UNSIGNED_BYTE, picture.constScanLine(y));
    }
}

// The whole chain down to 1 x 1, each level averaged from the one above on
// this thread rather than by the driver.
void uploadMipmapped(const QImage &picture)
{
    uploadLevel(0, picture);
    QImage level = picture;
    for (int index = 1; level.width() > 1 || level.height() > 1; ++index) {
        level = shrinkByBoxFilter(level, std::max(1, level.width() / 2), std::max(1, level.height() / 2));
        if (level.isNull())
            return;
        uploadLevel(index, level);
    }
}

std::unique_ptr<MDataSource> sourceFor(const QString &path)
{
    std::unique_ptr<MDataSource> source;
    if (tessary::isHttpUrl(path, Qt::CaseInsensitive))
        source = std::make_unique<MHttpSource>(path);
    else
        source = std::make_unique<MFileSource>(path);
    source->setSizeLimit(MDataSource::largestPictureBytes);
    return source;
}

// A thumbnail is small; a photograph as large as a texture may be, which is
// not known (0) before the graphics context exists.
int longSideLimit(int level)
{
    return level > 0 ? JPG::thumbnailLongSide : maxTextureSize.load();
}

}

qint64 textureBytes(int width, int height, bool mipmapped)
{
    if (width < 0 || height < 0)
        return -1;
    const qint64 bytes = qint64(width) * height * 4;
    return mipmapped ? bytes * 4 / 3 : bytes;
}

int JPG::width(int)
{
    return m_width;
}

int JPG::height(int)
{
    return m_height;
}

qint64 JPG::byteSize(int)
{
    return textureBytes(m_width, m_height, true);
}

uchar *JPG::data()
{
    return m_image.isNull() ? nullptr : m_image.bits();
}

uint JPG::texture()
{
    return m_tex;
}

bool JPG::loadRam(int level)
{
    m_width = m_height = -1;
    m_image = QImage();
    const std::unique_ptr<MDataSource> source = sourceFor(m_path);
    if (!source->exists())
        return fail(QStringLiteral("there is no such file"));
    int size = 0;
    const std::unique_ptr<char[]> bytes(source->loadAll(size));
    if (!bytes)
        return fail(source->failure());
    QSize original;
    m_image = decodeJpeg(reinterpret_cast<const uchar *>(bytes.get()), size, longSideLimit(level), &original);
    if (m_image.isNull())
        return fail(QStringLiteral("the file is no complete JPEG picture of at most %1 pixels").arg(largestJpegPixels));
    m_width = m_image.width();
    m_height = m_image.height();
    m_scale = float(m_width) / float(original.width());
    return true;
}

bool JPG::dropRam(int)
{
    m_image = QImage();
    return true;
}

bool JPG::loadGpu(int)
{
    if (m_image.isNull())
        return fail(QStringLiteral("the picture is not in memory"));
    if (m_width > maxTextureSize || m_height > maxTextureSize)
        return fail(QStringLiteral("the picture of %1 x %2 pixels is larger than the largest texture (%3)")
                        .arg(m_width)
                        .arg(m_height)
                        .arg(maxTextureSize.load()));
    takeGlErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    if (!glIsTexture(name)) {
        glDeleteTextures(1, &name);
        return fail(QStringLiteral("the graphics driver gave no texture"));
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    uploadMipmapped(m_image);
    // The name is announced only once the texture is complete, for the display
    // context that shares it.
    glFinish();
    if (const GLenum error = takeGlErrors()) {
        glDeleteTextures(1, &name);
        return fail(glRefusalText(error));
    }
    m_tex = name;
    return true;
}

bool JPG::dropGpu(int)
{
    const GLuint name = m_tex.exchange(0);
    glDeleteTextures(1, &name);
    return true;
}
