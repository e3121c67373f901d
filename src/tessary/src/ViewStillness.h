#pragma once
// Tells a moving view from a still one. A view counts as still once it has
// not changed for settleMs, so that the frames drawn between the steps of a
// drag, with the view unchanged for a moment, keep the detail of the drag.
#include "Frustum.h"

#include <QtGlobal>

namespace tessary {

class ViewStillness {
public:
    static constexpr qint64 settleMs = 300;

    // Takes the view of a frame drawn at `now` (milliseconds on a steady
    // clock); true when it differs from the view of the previous frame.
    bool look(const Frustum &view, qint64 now);
    bool still(qint64 now) const { return seen && now - changedAt >= settleMs; }
    // When the current view becomes still if it stays as it is.
    qint64 stillAt() const { return changedAt + settleMs; }

private:
    bool seen = false;
    korm::Matrix44f projection;
    korm::Matrix44f modelview;
    int viewport[4] = {0, 0, 0, 0};
    qint64 changedAt = 0;
};

}
