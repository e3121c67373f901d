/*
 * Keeps a picture in memory and makes a texture of it when bind() first needs one. setPicture()
 * makes no OpenGL call and just marks the texture stale; bind() uploads again when the picture or
 * the current share group has changed. release() forgets the picture, but deletes the name only
 * while the group that owns it is current.
 */
#include <GL/glew.h>

#include "OverlayTexture.h"

#include "currentShareGroup.h"

void OverlayTexture::setPicture(const QImage &picture)
{
    // Flipped top to bottom, because OpenGL takes the first row of the data as the bottom of the
    // texture.
    m_picture = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGBA8888).mirrored();
    m_uploaded = false;
}

void OverlayTexture::release()
{
    m_picture = QImage();
    m_uploaded = false;
    if (ownedByCurrentGroup())
        deleteName();
}

unsigned int OverlayTexture::bind()
{
    QObject *group = currentShareGroup();
    if (!group)
        return 0;
    if (m_group != group) {
        // A name of another group cannot be deleted from here; a gone group took it along.
        m_name = 0;
        m_group = group;
        m_uploaded = false;
    }
    if (!m_uploaded) {
        deleteName();
        // Set before the null check: with no picture, later calls skip this block and bind name 0,
        // which leaves no texture bound.
        m_uploaded = true;
        if (m_picture.isNull())
            return 0;
        glGenTextures(1, &m_name);
        glBindTexture(GL_TEXTURE_2D, m_name);
        const bool mipmapped = glGenerateMipmap != nullptr;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The border texels must not blend in the opposite edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_picture.width(), m_picture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     m_picture.constBits());
        if (mipmapped)
            glGenerateMipmap(GL_TEXTURE_2D);
        return m_name;
    }
    glBindTexture(GL_TEXTURE_2D, m_name);
    return m_name;
}

bool OverlayTexture::ownedByCurrentGroup() const
{
    QObject *group = currentShareGroup();
    return group && m_group == group;
}

void OverlayTexture::deleteName()
{
    if (m_name)
        glDeleteTextures(1, &m_name);
    m_name = 0;
}
