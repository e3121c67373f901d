/*
 * Holds a picture in memory and uploads it lazily: setPicture only marks it stale, and bind()
 * creates the texture once per picture and share group.
 */
#include <GL/glew.h>

#include "OverlayTexture.h"

#include <photos/gl/PictureTexture.h>
#include <photos/gl/currentShareGroup.h>

void OverlayTexture::setPicture(const QImage &picture)
{
    // Flipped because the painter puts texture coordinate 0 at the bottom.
    m_picture = picture.isNull() ? QImage() : picture.mirrored();
    m_uploaded = false;
}

void OverlayTexture::release()
{
    m_picture = QImage();
    m_uploaded = false;
    // Otherwise the name is kept, for a following bind() in its own group to delete.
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
        // Set even for a null picture, so later calls skip this branch.
        m_uploaded = true;
        if (m_picture.isNull())
            return 0;
        m_name = createPictureTexture(m_picture);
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
