#pragma once
// One photograph's thumbnail on a thumbnail bar: its texture and shape, read
// from its picture's token as the photo caches load it, its place in the
// bar's layout and where it is drawn now and going to. Created and owned by
// the bar; GUI thread. A plain value, without signals or connections: a bar
// may hold tens of thousands.
#include "ThumbnailRect.h"

class BaseToken;

class Thumbnail {
public:
    // Half sizes of the drawn picture and the half extents of the texture shown.
    struct Fit {
        float hw;
        float hh;
        float tu;
        float tv;
    };

    // Shared by every thumbnail: the picture shown while a photograph has no
    // texture yet, the one shown once its picture was given up, and how a
    // photograph whose shape differs from its slot's is fitted (0 crops, 1
    // letterboxes).
    static unsigned int placeholderTexture;
    static unsigned int cannotLoadTexture;
    static float fitFactor;

    // The token of the picture shown; not owned, it outlives the bar.
    void setPicture(BaseToken *token) { picture = token; }
    BaseToken *shownPicture() const { return picture; }
    // The texture to draw: the picture's, or a placeholder while it has none.
    unsigned int texture() const;
    // Width over height of the picture, 1 until it is known.
    float aspect() const;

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

private:
    BaseToken *picture = nullptr;
};
