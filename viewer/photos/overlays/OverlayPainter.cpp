/*
 * Paints an overlay in immediate mode, back to front: the picture, the marks in their order, then
 * the corner tab and the knob. The first two use the drawing's own area as projection, the last
 * two the -1 ... 1 square. paintOverlay saves the state, sets up blending and clipping, and
 * restores it all at the end; the helpers rely on that setup.
 */
#include <GL/glew.h>

#include "OverlayPainter.h"

#include "OverlayTexture.h"

namespace {

constexpr float knobSize = 12;
const std::array<float, 4> knobColour{1, 1, 0, 1};
const std::array<float, 4> cornerTabColour{1, 1, 1, 0.8f};

// The overlays lie at depth 0, inside this range: nothing is clipped and
// nothing of the scene's depth hides them.
void loadProjection(const OverlayArea &area)
{
    // Acts on the current matrix, so GL_PROJECTION must be selected before the call.
    glLoadIdentity();
    glOrtho(area.left, area.right, area.bottom, area.top, -1, 1);
}

void colour(const std::array<float, 4> &c)
{
    glColor4f(c[0], c[1], c[2], c[3]);
}

void paintPicture(const OverlayArea &area, float opacity, OverlayTexture &picture)
{
    // Binding may upload the picture, so it has to come before glBegin. Without a texture the quad
    // is drawn in plain white at the given opacity.
    if (picture.bind())
        glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, opacity);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2d(area.left, area.bottom);
    glTexCoord2f(1, 0);
    glVertex2d(area.right, area.bottom);
    glTexCoord2f(1, 1);
    glVertex2d(area.right, area.top);
    glTexCoord2f(0, 1);
    glVertex2d(area.left, area.top);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// Points of one size go in one batch between these two: a map may show thousands.
void startPoints(float size)
{
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    // The point size cannot change between glBegin and glEnd, which is why a batch holds one size
    // only; colours may change per vertex.
    glPointSize(size);
    glBegin(GL_POINTS);
}

void pointVertex(const OverlayVertex &at)
{
    colour(at.colour);
    glVertex3d(at.x, at.y, 0);
}

void endPoints()
{
    glEnd();
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_BLEND);
    glPointSize(1);
}

void paintTriangle(const std::array<OverlayVertex, 3> &vertices)
{
    glEnable(GL_BLEND);
    glBegin(GL_TRIANGLES);
    for (const OverlayVertex &v : vertices) {
        colour(v.colour);
        glVertex3d(v.x, v.y, 0);
    }
    glEnd();
    glDisable(GL_BLEND);
}

}

void paintOverlay(const OverlayDrawing &drawing, OverlayTexture &picture)
{
    // This covers the matrix mode, viewport and blending but not the matrices themselves, which
    // are pushed separately below.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glViewport(drawing.viewport.x, drawing.viewport.y, drawing.viewport.width, drawing.viewport.height);
    // Wide points near the edge would otherwise spill over into the scene.
    glEnable(GL_SCISSOR_TEST);
    glScissor(drawing.viewport.x, drawing.viewport.y, drawing.viewport.width, drawing.viewport.height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    loadProjection(drawing.area);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // Needed for the picture's opacity; the mark helpers switch blending on and off themselves but
    // share this blend function.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    paintPicture(drawing.pictureArea, drawing.pictureOpacity, picture);
    const std::vector<OverlayMark> &marks = drawing.marks;
    // Both branches advance i themselves. Point sizes 4, 4, 6 and then a triangle make two batches
    // and one triangle; only neighbours are joined, so the drawing order holds.
    for (std::size_t i = 0; i < marks.size();) {
        if (marks[i].shape != OverlayMark::Point) {
            paintTriangle(marks[i++].vertices);
            continue;
        }
        // A run of points of the same size, in their order.
        const float size = marks[i].size;
        startPoints(size);
        for (; i < marks.size() && marks[i].shape == OverlayMark::Point && marks[i].size == size; ++i)
            pointVertex(marks[i].vertices[0]);
        endPoints();
    }

    if (drawing.cornerTabParts > 0) {
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        loadProjection(OverlayArea{});
        // The square is 2 units wide, so 4 parts give a side of 0.5, a triangle from -1 to -0.5
        // along both edges.
        const double side = 2.0 / drawing.cornerTabParts;
        paintTriangle({OverlayVertex{-1, -1, cornerTabColour}, OverlayVertex{-1 + side, -1, cornerTabColour},
                       OverlayVertex{-1, -1 + side, cornerTabColour}});
        glMatrixMode(GL_MODELVIEW);
    }
    if (drawing.showKnob) {
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        loadProjection(OverlayArea{});
        startPoints(knobSize);
        pointVertex({drawing.knobX, drawing.knobY, knobColour});
        endPoints();
        glMatrixMode(GL_MODELVIEW);
    }
    // Each pop works on the stack of the selected mode; the attributes go last, to bring back the
    // caller's matrix mode.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
