#include <GL/glew.h>

#include "ScopedProjection.h"

#include <models/Model3D.h>
#include <photos/collection/ImageCollectionRenderer.h>

#include <GL/glu.h>

ScopedProjection::ScopedProjection(const ProjectionSetting &setting, const korm::Shotf *camera)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    m_farPlane = 4 * setting.largestSide;
    // A fixed near plane of 0.00001 leaves a 24-bit depth buffer unable to
    // tell surfaces a few units apart at tens of units; one ten-thousandth of
    // the far plane keeps them apart.
    m_nearPlane = m_farPlane / 10000;
    const double aspect = setting.viewHeight > 0 ? double(setting.viewWidth) / setting.viewHeight : 1.0;
    gluPerspective(setting.fieldOfView, aspect, m_nearPlane, m_farPlane);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (!camera)
        return;
    // Row-major in korm, column-major in GL.
    glMultMatrixf(camera->rotation.transposed().data());
    glTranslatef(-camera->viewpoint.x, -camera->viewpoint.y, -camera->viewpoint.z);
}

ScopedProjection::~ScopedProjection()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

float largestSceneSide(const ImageCollectionRenderer *renderer, Model3D *model)
{
    if (renderer && !renderer->bounds().isEmpty() && renderer->bounds().largestSide() > 0)
        return renderer->bounds().largestSide();
    korm::Box3f box;
    if (renderer)
        for (const korm::Shotf &shot : renderer->shots())
            box.add(shot.viewpoint);
    if (model && model->radius() > 0) {
        const korm::Point3f c = model->center();
        const float r = model->radius();
        box.add(korm::Point3f(c.x - r, c.y - r, c.z - r));
        box.add(korm::Point3f(c.x + r, c.y + r, c.z + r));
    }
    // Nothing to hold yet (no model, or a header still on its way, and at
    // most one camera): a unit box.
    return box.isEmpty() || !(box.largestSide() > 0) ? 1.0f : box.largestSide();
}
