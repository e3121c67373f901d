/*
 * Restarts the settling time whenever a frame's projection, modelview or viewport differs from the
 * last.
 */
#include "ViewStillness.h"

#include <algorithm>

namespace tessary {

bool ViewStillness::look(const Frustum &view, qint64 now)
{
    // The first view has no predecessor and counts as changed.
    const bool same = seen && view.projection == projection && view.modelview == modelview &&
                      std::equal(viewport, viewport + 4, view.viewport);
    if (same)
        return false;
    seen = true;
    projection = view.projection;
    modelview = view.modelview;
    std::copy(view.viewport, view.viewport + 4, viewport);
    changedAt = now;
    return true;
}

}
