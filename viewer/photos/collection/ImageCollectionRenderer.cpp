/*
 * Keeps per-photo lists that share one index, tracks the current, active and highlighted photo,
 * and draws photos with fixed-function OpenGL. Activating a photo also makes it current, then
 * tells the linked group, which looks up its own nearest photo in a table filled by its own
 * link(). Both groups therefore have to be linked to each other, after their photos were added.
 * Drawing chooses a texture with textureOf and places one unit rectangle through the model-view
 * matrix. glew.h stands first because it must precede other OpenGL headers.
 */
#include <GL/glew.h>

#include "ImageCollectionRenderer.h"

#include <photos/bars/PlaceholderTexture.h>
#include <photos/images/ImageToken.h>
#include "OutlineList.h"

#include <algorithm>

namespace {

constexpr int fullImageLevel = 0;
constexpr int thumbnailLevel = 4;
// Photos outside the time filter appear faint and red.
constexpr GLfloat filteredOutColor[4] = {1, 0.2f, 0.2f, 0.2f};
constexpr GLfloat highlightedLineWidth = 6;
constexpr GLfloat lineWidth = 2;
// The flat photo view's depth range: it holds the rectangle at z = -1 at any zoom.
constexpr double flatNear = 0.00001;
constexpr double flatFar = 1000000;

}

ImageCollectionRenderer::ImageCollectionRenderer(QObject *parent) : QObject(parent) {}

ImageCollectionRenderer::~ImageCollectionRenderer()
{
    qDeleteAll(thumbnailTokens);
    qDeleteAll(imageTokens);
}

void ImageCollectionRenderer::addPhoto(const QString &imagePath, const QString &thumbnailPath,
                                       const korm::Shotf &shot, float depth, int sem, const PhotoInfo &info)
{
    imageTokens.append(new ImageToken(imagePath, fullImageLevel));
    thumbnailTokens.append(new ImageToken(thumbnailPath, thumbnailLevel));
    m_shots.append(shot);
    viewpointsStale = true;
    depths.append(depth);
    sems.append(sem);
    m_photoInfo.append(info);
    // The token was appended above, so photoCount() - 1 is the new photo's index. Ids given to
    // setFilter before their photo existed stay in filterIds and take effect here.
    filterMask.push_back(std::find(filterIds.begin(), filterIds.end(), photoCount() - 1) != filterIds.end());
}

void ImageCollectionRenderer::setShotColor(float r, float g, float b, float a)
{
    shotColor[0] = r;
    shotColor[1] = g;
    shotColor[2] = b;
    shotColor[3] = a;
}

void ImageCollectionRenderer::setFrameletsScale(float scale)
{
    frameletsScale = scale;
}

void ImageCollectionRenderer::setProjectionReliability(float reliability)
{
    m_projectionReliability = reliability;
}

void ImageCollectionRenderer::link(ImageCollectionRenderer *otherGroup)
{
    m_filterEnabled = false;
    nearestHere.clear();
    m_bounds = korm::Box3f();
    nearestHere.reserve(otherGroup->photoCount());
    for (const korm::Shotf &s : otherGroup->shots()) {
        // Entry j answers for photo j of the other group. It is -1 when no photo here can be found
        // and none is current.
        nearestHere.append(nearestPhoto(s));
        m_bounds.add(s.viewpoint);
    }
    // Drops the earlier link; otherwise linking twice to one group would call its slot twice for
    // each activation.
    if (other)
        disconnect(this, &ImageCollectionRenderer::activeChanged, other, &ImageCollectionRenderer::setCurrentFromIC);
    other = otherGroup;
    connect(this, &ImageCollectionRenderer::activeChanged, other, &ImageCollectionRenderer::setCurrentFromIC);
}

void ImageCollectionRenderer::setFilter(bool enabled, const std::vector<int> &ids)
{
    m_filterEnabled = enabled;
    if (ids == filterIds)
        return;
    filterIds = ids;
    rebuildFilterMask();
}

void ImageCollectionRenderer::rebuildFilterMask()
{
    std::fill(filterMask.begin(), filterMask.end(), false);
    for (int id : filterIds)
        if (contains(id))
            filterMask[size_t(id)] = true;
}

int ImageCollectionRenderer::nearestPhoto(const korm::Shotf &s) const
{
    // Adding photos only marks the tree stale, so adding a thousand costs one build at the next
    // search, not a thousand.
    if (viewpointsStale) {
        std::vector<korm::Point3f> viewpoints;
        viewpoints.reserve(std::size_t(m_shots.size()));
        for (const korm::Shotf &shot : m_shots)
            viewpoints.push_back(shot.viewpoint);
        nearestViewpoints.build(viewpoints);
        viewpointsStale = false;
    }
    const int nearest = nearestViewpoints.nearest(s.viewpoint);
    return nearest >= 0 ? nearest : m_current;
}

void ImageCollectionRenderer::setCurrent(int id)
{
    if (!contains(id))
        return;
    m_current = id;
    emit currentChanged(id);
}

void ImageCollectionRenderer::setCurrent(korm::Shotf cam_shot)
{
    const int id = nearestPhoto(cam_shot);
    if (id < 0)
        return;
    m_current = id;
    emit currentChanged(id);
}

void ImageCollectionRenderer::setCurrentFromIC(int otherId)
{
    if (otherId < 0 || otherId >= nearestHere.size() || nearestHere[otherId] < 0)
        return;
    // Only currentChanged is emitted, not activeChanged, so two groups linked to each other do not
    // hand an activation back and forth.
    m_current = nearestHere[otherId];
    emit currentChanged(m_current);
}

void ImageCollectionRenderer::setActive(int id)
{
    if (!contains(id))
        return;
    m_current = m_active = id;
    announceActive();
}

void ImageCollectionRenderer::activateCurrent()
{
    if (m_current < 0)
        return;
    m_active = m_current;
    announceActive();
}

void ImageCollectionRenderer::announceActive()
{
    emit activeChanged(m_active);
    // The link's connection asks the other group too: it answers twice, the
    // second time with the same photo.
    if (other)
        other->setCurrentFromIC(m_active);
}

void ImageCollectionRenderer::setHighlighted(int id)
{
    // A negative id passes this test, so -1 clears the highlight.
    if (id < photoCount())
        m_highlighted = id;
    emit highlightedChanged(m_highlighted);
}

void ImageCollectionRenderer::activateHighlighted()
{
    setCurrent(m_highlighted);
    setActive(m_highlighted);
}

bool ImageCollectionRenderer::isImageDone(int i) const
{
    const ImageToken *image = imageTokens.at(i);
    return image->isOnGpu() || image->failure.hasGivenUp();
}

// Where the full image was wanted and given up, the thumbnail would pass for
// it, blurred: the placeholder says that no sharper picture is coming.
unsigned int ImageCollectionRenderer::textureOf(int index, bool thumbnailOnly) const
{
    ImageToken *image = imageTokens[index];
    ImageToken *thumbnail = thumbnailTokens[index];
    if (!thumbnailOnly && image->isOnGpu())
        return image->texture();
    // A full image that is merely loading or put off falls through to the thumbnail, whose texture
    // may still be 0; drawPhotoInScene then shows the collection's colour.
    if ((!thumbnailOnly && image->failure.hasGivenUp()) || (thumbnail->texture() == 0 && thumbnail->failure.hasGivenUp()))
        return PlaceholderTexture::cannotLoad();
    return thumbnail->texture();
}

std::array<korm::Point3f, 4> ImageCollectionRenderer::frameCorners(int i) const
{
    const korm::Shotf &s = m_shots.at(i);
    const korm::Matrix44f toWorld = s.cameraToWorld();
    std::array<korm::Point3f, 4> corners = s.imageRectangle(depths.at(i) * frameletsScale);
    for (korm::Point3f &corner : corners)
        corner = toWorld.project(corner);
    return corners;
}

void ImageCollectionRenderer::multiplyImageFrame(int index) const
{
    const korm::Shotf &s = m_shots[index];
    // Multiplies whatever matrix is current, so the caller selects and pushes GL_MODELVIEW first.
    // The transpose is needed because OpenGL reads matrices column by column.
    glMultMatrixf(s.cameraToWorld().transposed().data());
    const float d = depths[index] * frameletsScale;
    // Half the sensor size over the focal length, times the depth. With 6000 pixels of 0.006 mm, a
    // focal length of 36 mm and d = 2, x is scaled by 0.5 * 2 * 36 / 36 = 1: the rectangle reaches
    // from -1 to 1 at z = -2.
    glScalef(0.5f * d * float(s.ViewportPx.x) * s.PixelSizeMm.x / s.FocalMm,
             0.5f * d * float(s.ViewportPx.y) * s.PixelSizeMm.y / s.FocalMm, d);
}

void ImageCollectionRenderer::drawTexturedRectangle()
{
    // The corners run counter-clockwise as seen from the camera, which is OpenGL's default front
    // face. Texture row 0 lies along the top edge, so images must be uploaded top row first to
    // appear upright.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-1, 1, -1);
    glTexCoord2f(0, 1);
    glVertex3f(-1, -1, -1);
    glTexCoord2f(1, 1);
    glVertex3f(1, -1, -1);
    glTexCoord2f(1, 0);
    glVertex3f(1, 1, -1);
    glEnd();
}

void ImageCollectionRenderer::drawPhotoInScene(int index, float alpha, bool thumbnailOnly)
{
    if (!contains(index))
        return;
    const GLuint texture = textureOf(index, thumbnailOnly);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // A photograph shows in its own colours; the collection's colour stands
    // in for it until its picture arrives.
    if (!passesFilter(index))
        glColor4fv(filteredOutColor);
    else if (texture != 0)
        glColor4f(1, 1, 1, alpha);
    else
        glColor4f(shotColor[0], shotColor[1], shotColor[2], alpha);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    // Texture 0 is OpenGL's default texture. While it has no image it is incomplete, and the
    // rectangle is drawn as if texturing were off, in the plain colour set above.
    glBindTexture(GL_TEXTURE_2D, texture);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    multiplyImageFrame(index);
    drawTexturedRectangle();
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
}

void ImageCollectionRenderer::drawOutlines(const std::vector<int> &list, bool wireframe, bool picking, bool nearOnly)
{
    const GLuint outline = OutlineList::ensure();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_Q);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
    if (picking) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        // Smoothing and blending would mix the index colours, whose alpha byte is 0 for any index
        // + 1 below 2^24. Picking therefore does not turn them on, but neither does it turn them
        // off: the caller must come with both disabled.
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glEnable(GL_DEPTH_TEST);
    // Outlines are hidden by the depth already in the buffer but write none themselves, so where
    // two overlap the one later in the list wins, in picking too.
    glDepthMask(GL_FALSE);
    glMatrixMode(GL_MODELVIEW);

    // The distance test below uses the current photo's depth without the framelets scale. Being
    // written as "not nearer", it also skips a photo whose distance is NaN.
    const bool hasCurrent = contains(m_current);
    for (int p : list) {
        if (!contains(p))
            continue;
        // Without a current photo nothing is near it.
        if (nearOnly
            && (!hasCurrent || !(korm::norm(m_shots[p].viewpoint - m_shots[m_current].viewpoint) < depths[m_current])))
            continue;
        glPushMatrix();
        multiplyImageFrame(p);
        glLineWidth(p == m_highlighted ? highlightedLineWidth : lineWidth);
        if (picking) {
            // Read back, minus one, this gives the photo index; 0 is no photo.
            const quint32 id = quint32(p) + 1;
            // Photo 299 has id 300 = 256 + 44 and is drawn as the bytes 44, 1, 0, 0.
            const GLubyte bytes[4] = {GLubyte(id), GLubyte(id >> 8), GLubyte(id >> 16), GLubyte(id >> 24)};
            glColor4ubv(bytes);
        } else {
            // Negative for indices past the list's length: GL clamps it to black.
            const float gray = 1 - float(p) / float(list.size());
            glColor4f(gray, gray, gray, gray);
        }
        glCallList(outline);
        glPopMatrix();
    }
    glPopAttrib();
}

void ImageCollectionRenderer::drawPhotoFlat(int index, float x, float y, float zoom)
{
    if (!contains(index))
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureOf(index, false));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // At zoom 2 the view spans -0.5 to 0.5, so the rectangle from -1 to 1 appears twice as large
    // as the view. x and y are in the same units: x = 0.25 then shifts the photo by a quarter of
    // the view's width. zoom must not be 0.
    glOrtho(-1 / zoom, 1 / zoom, -1 / zoom, 1 / zoom, flatNear, flatFar);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(x, y, 0);
    glColor4f(1, 1, 1, 1);
    drawTexturedRectangle();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
