/*
 * Draws a multiresolution model through the process-wide patch controller. The constructor makes
 * the file object, load() opens it and builds the view over it, and prepare() starts the
 * controller; render() then brackets the view's drawing in one controller frame. The bounds come
 * from the file object, so they need no view.
 */
#include <GL/glew.h>

#include "TessaryModel3D.h"

#include <Controller.h>
#include <Instance.h>
#include <Tessary.h>

namespace {
// Triangles, normals and colours.
constexpr int allFlags = tessary::Renderer::Triangles | tessary::Renderer::Normals | tessary::Renderer::Colours;
}

TessaryModel3D::TessaryModel3D(QObject *parent) : Model3D(parent), file(std::make_unique<tessary::Tessary>()) {}

TessaryModel3D::~TessaryModel3D()
{
    // The stages may still hold the tokens; once forgotten, no thread uses them.
    if (tessary::Controller *controller = tessary::Controller::existing())
        controller->forget(file.get());
}

void TessaryModel3D::prepare(QOpenGLWidget *)
{
    tessary::Controller::instance().start();
}

bool TessaryModel3D::load(QString path)
{
    // Connected before open(), because a local file reports ready while open() is still running.
    // The unique connection keeps a second load() from making headerLoaded() fire twice for one
    // ready signal.
    connect(file.get(), &tessary::Tessary::ready, this, &Model3D::headerLoaded, Qt::UniqueConnection);
    if (!file->open(path, true))
        return false;
    view = std::make_unique<tessary::Instance>(file.get());
    view->targetError = -1;
    renderFlags = allFlags;
    return true;
}

void TessaryModel3D::render()
{
    // Without a successful load() there is no view, and the controller is not touched.
    if (!view)
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    tessary::Controller &controller = tessary::Controller::instance();
    controller.beginFrame();
    view->draw(true, true, renderFlags);
    controller.endFrame(true);
    glPopAttrib();
}

korm::Point3f TessaryModel3D::center()
{
    const float *c = file->sphereCenter();
    return {c[0], c[1], c[2]};
}

float TessaryModel3D::radius()
{
    return file->sphereRadius();
}

// The patch pipeline is the process's; without it nothing of this model can be on its way.
bool TessaryModel3D::streaming(qint64 &refineDelayMs)
{
    tessary::Controller *patches = tessary::Controller::existing();
    if (!patches) {
        refineDelayMs = -1;
        return false;
    }
    const bool moving = patches->streaming();
    refineDelayMs = patches->refineDelay();
    return moving;
}
