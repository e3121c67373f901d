/*
 * Draws thumbnails with fixed-function OpenGL in the bar's own coordinates. The constructor pushes
 * the attributes and both matrices and sets the transformation the drawing methods rely on, so
 * their vertices land on the bar's band of the view; the destructor pops them again. The methods
 * also share the blend and texture state. drawEmphasized() leaves blending off after a preview, so
 * it belongs after the thumbnails.
 */
#include <GL/glew.h>

#include "ThumbnailBarPainter.h"

namespace {

constexpr GLfloat resizeGrey = 0.8f;
constexpr GLfloat resizeDepth = 0.9f;
constexpr GLfloat outlineGrey = 0.8f;
constexpr GLfloat outlineAlpha = 0.5f;
// A picture without a texture is drawn faint.
constexpr GLfloat missingTexture = 0.2f;
// The preview: centred one bar height beyond the inner edge, in front of everything.
constexpr GLfloat previewY = 3;
// Just inside the near limit, which is -1 because the projection is the identity, and in front of
// a thumbnail dragged at -0.9.
constexpr GLfloat previewDepth = -0.999f;
constexpr GLfloat joinNearPreview = 0.25f;
constexpr GLfloat joinNearThumbnail = 0.05f;

}

ThumbnailBarPainter::ThumbnailBarPainter(const int viewportIn[4], int direction, int offsetY, unsigned int height)
    : viewport{viewportIn[0], viewportIn[1], viewportIn[2], viewportIn[3]}, direction(direction), height(height)
{
    const float view = float(viewport[3] - viewport[1]);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    // Mirroring for the top bar reverses the winding of the quads, so with culling on, one of the
    // two bars could vanish.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // A vertex passes these calls from the last to the first: scaled, shifted, then mirrored. With
    // view 1000, height 200 and offsetY 0, y from -1 to 1 becomes -0.2 to 0.2, then -1 to -0.6,
    // and for the top bar 1 to 0.6.
    glScalef(1, float(direction), 1);
    glTranslatef(0, (2 * float(offsetY) + float(height) - view) / view, 0);
    glScalef(1, float(height) / view, 1);
    glEnable(GL_TEXTURE_2D);
    // Outlines drawn at a thumbnail's depth stay in front of it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 10);
}

// The matrices first: the attributes bring the matrix mode back.
ThumbnailBarPainter::~ThumbnailBarPainter()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void ThumbnailBarPainter::drawResizeLines()
{
    // The bar is 2 units high, so in a bar of 100 pixels one pixel is 0.02 and the thin line lies
    // at 0.92.
    const float pixel = 2.0f / float(height);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_TEXTURE_2D);
    glColor3f(resizeGrey, resizeGrey, resizeGrey);
    glLineWidth(3);
    glBegin(GL_LINES);
    glVertex3f(-1, 1, resizeDepth);
    glVertex3f(1, 1, resizeDepth);
    glEnd();
    glLineWidth(1);
    glBegin(GL_LINES);
    glVertex3f(-1, 1 - 4 * pixel, resizeDepth);
    glVertex3f(1, 1 - 4 * pixel, resizeDepth);
    glEnd();
    glPopAttrib();
}

void ThumbnailBarPainter::drawThumbnail(const Thumbnail &thumbnail, float slotAspect, float brightness)
{
    const Thumbnail::Fit f = thumbnail.fit(slotAspect);
    // Undoes the mirroring, which would otherwise turn the top bar's pictures upside down.
    const float tv = f.tv * float(direction);
    const ThumbnailRect &r = thumbnail.rect;
    const GLuint texture = thumbnail.texture();
    glBindTexture(GL_TEXTURE_2D, texture);
    // Brightness lowers green, blue and alpha but not red: a textured thumbnail at 0.4 gets (1,
    // 0.4, 0.4, 0.4).
    glColor4f(texture != 0 ? 1 : missingTexture, brightness, brightness, brightness);
    glBegin(GL_QUADS);
    glTexCoord2f(0.5f - f.tu, 0.5f + tv);
    glVertex3f(r.x - f.hw, r.y - f.hh, r.z);
    glTexCoord2f(0.5f - f.tu, 0.5f - tv);
    glVertex3f(r.x - f.hw, r.y + f.hh, r.z);
    glTexCoord2f(0.5f + f.tu, 0.5f - tv);
    glVertex3f(r.x + f.hw, r.y + f.hh, r.z);
    glTexCoord2f(0.5f + f.tu, 0.5f + tv);
    glVertex3f(r.x + f.hw, r.y - f.hh, r.z);
    glEnd();
}

void ThumbnailBarPainter::drawEmphasized(const Thumbnail &thumbnail, bool preview, float slotAspect)
{
    const Thumbnail::Fit f = thumbnail.fit(slotAspect);
    const ThumbnailRect &r = thumbnail.rect;
    glDisable(GL_TEXTURE_2D);
    glColor4f(outlineGrey, outlineGrey, outlineGrey, outlineAlpha);
    glBegin(GL_LINE_LOOP);
    glVertex3f(r.x - f.hw, r.y - f.hh, r.z);
    glVertex3f(r.x - f.hw, r.y + f.hh, r.z);
    glVertex3f(r.x + f.hw, r.y + f.hh, r.z);
    glVertex3f(r.x + f.hw, r.y - f.hh, r.z);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    // r.h is a divisor below; written this way, the test also stops on NaN.
    if (!preview || !(r.h > 0))
        return;

    // Half sizes in bar units: the photograph's own shape in a box one bar
    // height high and slotAspect heights wide, in pixels.
    const float aspect = thumbnail.aspect();
    // With slotAspect 1.5 and r.w / r.h 0.15, a photograph of shape 3 gets u 0.15 and v 0.5, a
    // square one u 0.1 and v 1. As v stays at most 1, the preview keeps within y 2 to 4, clear of
    // the inner edge at 1.
    const float u = slotAspect < aspect ? r.w / r.h : aspect * (r.w / r.h) / slotAspect;
    const float v = slotAspect < aspect ? slotAspect / aspect : 1;
    const float bottomV = 0.5f + float(direction) / 2, topV = 0.5f - float(direction) / 2;
    const GLuint texture = thumbnail.texture();
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLfloat grey = texture != 0 ? 1 : missingTexture;
    glColor4f(grey, grey, grey, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, bottomV);
    glVertex3f(r.x - u, previewY - v, previewDepth);
    glTexCoord2f(0, topV);
    glVertex3f(r.x - u, previewY + v, previewDepth);
    glTexCoord2f(1, topV);
    glVertex3f(r.x + u, previewY + v, previewDepth);
    glTexCoord2f(1, bottomV);
    glVertex3f(r.x + u, previewY - v, previewDepth);
    glEnd();

    // A faint band from the preview down to the thumbnail.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBegin(GL_QUADS);
    glColor4f(1, 1, 1, joinNearPreview);
    glVertex3f(r.x - u, previewY - v, previewDepth);
    glVertex3f(r.x + u, previewY - v, previewDepth);
    glColor4f(1, 1, 1, joinNearThumbnail);
    // The lower end also uses the preview's depth, so the band passes in front of the thumbnails
    // it crosses.
    glVertex3f(r.x + f.hw, r.y + f.hh, previewDepth);
    glVertex3f(r.x - f.hw, r.y + f.hh, previewDepth);
    glEnd();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}
