/*
 * Hands one frustum to both the prioritizer and the renderer, so that loading and drawing judge a
 * model by the same view. Without getView, the frustum left from before is used again.
 */
#include "Instance.h"

#include "Controller.h"

namespace tessary {

void Instance::draw(bool getView, bool prioritize, int flags)
{
    if (getView) {
        frustum.getView();
        frustum.update();
    }
    Controller &controller = Controller::instance();
    controller.takeView(frustum);
    if (prioritize) {
        Prioritizer &prioritizer = controller.prioritizer;
        // At -1 the shared targetError keeps its present value.
        if (targetError != -1)
            prioritizer.targetError = targetError;
        prioritizer.metric.frustum = frustum;
        prioritizer.prioritize(tessary);
    }
    Renderer &renderer = controller.renderer;
    if (targetError != -1)
        renderer.targetError = targetError;
    renderer.metric.frustum = frustum;
    renderer.render(this, flags);
}

}
