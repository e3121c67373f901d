#pragma once
// One photograph's thumbnail on a thumbnail bar: its texture and shape as the
// photo caches report them, its place in the bar's layout and where it is
// drawn now and going to. Created and owned by the bar; GUI thread.
#include "ThumbnailRect.h"

#include <QObject>

class Thumbnail : public QObject {
    Q_OBJECT
public:
    // Half sizes of the drawn picture and the half extents of the texture shown.
    struct Fit {
        float hw;
        float hh;
        float tu;
        float tv;
    };

    // Shared by every thumbnail: the picture shown while a photograph has no
    // texture yet, and how a photograph whose shape differs from its slot's is
    // fitted (0 crops, 1 letterboxes).
    static unsigned int placeholderTexture;
    static float fitFactor;

    // The texture to draw: the photograph's, or the placeholder while it has none.
    unsigned int texture() const { return tex != 0 ? tex : placeholderTexture; }
    float aspect() const { return m_aspect; }

    Fit fit(float slotAspect) const;
    // One step of fraction t towards the target; false, and snapped onto it,
    // once the centre is within 0.001 of it.
    bool animate(float t);
    // Whether the point lies in the drawn rectangle, borders included.
    bool contains(float x, float y) const;
    void snap() { rect = target; }

    int sem = 0;
    // Level and row of its slot (the row is set on group leaders).
    int level = 0;
    int row = 0;
    // Position of the thumbnail drawn partly over this one; its own when none.
    int cover = 0;
    ThumbnailRect rect;
    ThumbnailRect target;

public slots:
    // 0: the photograph left the graphics card.
    void setTex(uint glTex) { tex = glTex; }
    // A shape that is not a positive number is ignored.
    void setAspect(float val);

private:
    unsigned int tex = 0;
    float m_aspect = 1.0f;
};
