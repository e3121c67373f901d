#pragma once
// The texture of an overlay's picture (the minimap's map, the navigation pad)
// in the view's context. A picture may be set at any time, also while no
// context is current (during a load, when a download arrives); it is uploaded
// at the next bind(), which runs while drawing. A texture name belongs to the
// share group of the context that made it: once that group is gone the name
// is forgotten, and a name left behind by a new picture is deleted at the next
// upload. GUI thread only.
#include <QImage>
#include <QObject>
#include <QPointer>

class OverlayTexture {
public:
    // Shown from the next bind() on; a null picture shows none.
    void setPicture(const QImage &picture);
    // Drops the picture; its texture is deleted now when its context is
    // current, else at the next bind().
    void release();

    // Binds the picture's texture to GL_TEXTURE_2D, uploading it first when it
    // is new here. Needs a current context. 0 (nothing bound) without a picture.
    unsigned int bind();

private:
    bool ownedByCurrentGroup() const;
    void deleteName();

    // Bottom row first, RGBA bytes: as the upload takes it.
    QImage m_picture;
    bool m_uploaded = false;
    unsigned int m_name = 0;
    // The share group of the context that made m_name.
    QPointer<QObject> m_group;
};
