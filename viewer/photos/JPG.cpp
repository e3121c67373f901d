/*
 * Takes a photograph from its file or URL to a texture in two steps: loadRam() reads and decodes
 * the bytes into an image, and loadGpu() uploads that image, so it must come before dropRam().
 * Dropping the image leaves the recorded width and height in place, so byteSize() still answers
 * for a photograph that lives on as a texture alone.
 */
#include <GL/glew.h>

#include "JPG.h"

#include "JpegDecode.h"
#include "maxTextureSize.h"

#include <dataset/MFileSource.h>
#include <dataset/MHttpSource.h>

#include <memory>

namespace {

bool mipmapsGenerated()
{
    return glGenerateMipmap != nullptr;
}

std::unique_ptr<MDataSource> sourceFor(const QString &path)
{
    if (path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return std::make_unique<MHttpSource>(path);
    return std::make_unique<MFileSource>(path);
}

}

qint64 textureBytes(int width, int height, bool mipmapped)
{
    if (width < 0 || height < 0)
        return -1;
    // Widened to 64 bits before multiplying, so large pictures do not overflow. A mipmap chain
    // adds about a third: 3000 x 2000 pixels take 24,000,000 bytes, or 32,000,000 with mipmaps.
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
    return textureBytes(m_width, m_height, mipmapsGenerated());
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
    // Reset before anything can fail: after an unsuccessful load byteSize() answers -1 and data()
    // null, not the values of an earlier picture.
    m_width = m_height = -1;
    m_image = QImage();
    const std::unique_ptr<MDataSource> source = sourceFor(m_path);
    if (!source->exists())
        return false;
    int size = 0;
    const std::unique_ptr<char[]> bytes(source->loadAll(size));
    if (!bytes)
        return false;
    m_image = decodeJpeg(reinterpret_cast<const uchar *>(bytes.get()), size, level > 0 ? thumbnailLongSide : 0);
    if (m_image.isNull())
        return false;
    m_width = m_image.width();
    m_height = m_image.height();
    return true;
}

bool JPG::dropRam(int)
{
    m_image = QImage();
    return true;
}

bool JPG::loadGpu(int)
{
    if (m_image.isNull() || m_width > maxTextureSize || m_height > maxTextureSize)
        return false;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // A generated name becomes a texture only once it is bound, so this tells whether the two
    // calls above took effect.
    if (!glIsTexture(name)) {
        glDeleteTextures(1, &name);
        return false;
    }
    const bool mipmapped = mipmapsGenerated();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_BGRA, GL_UNSIGNED_BYTE, m_image.constBits());
    if (mipmapped)
        glGenerateMipmap(GL_TEXTURE_2D);
    // The name is announced only once the texture is complete, for the display
    // context that shares it.
    glFinish();
    m_tex = name;
    return true;
}

bool JPG::dropGpu(int)
{
    // Taken and zeroed in one step, so texture() stops handing out the name before it is deleted.
    // A second drop deletes name 0, which OpenGL ignores.
    const GLuint name = m_tex.exchange(0);
    glDeleteTextures(1, &name);
    return true;
}
