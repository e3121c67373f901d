/*
 * Paints a text in white on a black square and hands out its texture, found first by the text and
 * then by the current share group. Painting and uploading happen inside the function that ensure()
 * passes on, so they run only when that function is called.
 */
#include <GL/glew.h>

#include "PlaceholderTexture.h"

#include <photos/gl/PictureTexture.h>
#include <photos/gl/ShareGroupNames.h>

#include <QCoreApplication>
#include <QFont>
#include <QHash>
#include <QPainter>

namespace {

constexpr int side = 256;
constexpr int textPixels = 48;

// One texture per text and share group.
QHash<QString, ShareGroupNames> textures;

GLuint upload(const QImage &picture)
{
    // Rows top first, as the photographs' textures are.
    glPushAttrib(GL_TEXTURE_BIT);
    const GLuint name = createPictureTexture(picture);
    glPopAttrib();
    return name;
}

}

QImage PlaceholderTexture::picture(const QString &text)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPixelSize(textPixels);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
    }
    return image;
}

unsigned int PlaceholderTexture::ensure(const QString &text)
{
    // The first request for a text adds an empty table of names for it; nothing here removes one
    // again.
    return textures[text].ensure([&text] { return upload(picture(text)); });
}

unsigned int PlaceholderTexture::cannotLoad()
{
    // Translated at each call, so a change of language leads to another entry.
    return ensure(QCoreApplication::translate("PlaceholderTexture", "Cannot load\nimage"));
}
