/*
 * Converts a picture to four bytes per pixel, uploads it as level 0 of a new texture and has the
 * driver derive the smaller levels.
 */
#include <GL/glew.h>

#include "PictureTexture.h"

unsigned int createPictureTexture(const QImage &picture)
{
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    // GLEW leaves this pointer null when the driver lacks the function; a mipmap filter without
    // its levels would make the texture incomplete.
    const bool mipmaps = glGenerateMipmap != nullptr;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.constBits());
    if (mipmaps)
        glGenerateMipmap(GL_TEXTURE_2D);
    return name;
}
