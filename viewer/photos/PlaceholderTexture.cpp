/*
 * Paints a text in white on a black square and uploads it as a mipmapped texture where the context
 * can generate mipmaps. ensure() gives the table of names a function that does both, so painting
 * and uploading cost nothing unless the table calls it.
 */
#include <GL/glew.h>

#include "PlaceholderTexture.h"

#include "ShareGroupNames.h"

#include <QFont>
#include <QPainter>

namespace {

constexpr int side = 256;
constexpr int textPixels = 48;

ShareGroupNames textures;

GLuint upload(const QImage &picture)
{
    // Rows top first, as the photographs' textures are.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    const bool mipmaps = glGenerateMipmap != nullptr;
    GLuint name = 0;
    glPushAttrib(GL_TEXTURE_BIT);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // An RGBA row is 4 bytes a pixel, here 256 x 4 = 1024, so an alignment of 4 matches the
    // image's rows without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.constBits());
    if (mipmaps)
        glGenerateMipmap(GL_TEXTURE_2D);
    glPopAttrib();
    return name;
}

}

QImage PlaceholderTexture::picture(const QString &text)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        // The inner block destroys the painter, which ends the painting, before the image is
        // returned.
        QPainter painter(&image);
        QFont font = painter.font();
        // Sized in pixels, not points, so the text fills the same part of the square whatever the
        // screen's resolution.
        font.setPixelSize(textPixels);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
    }
    return image;
}

unsigned int PlaceholderTexture::ensure(const QString &text)
{
    return textures.ensure([&text] { return upload(picture(text)); });
}
