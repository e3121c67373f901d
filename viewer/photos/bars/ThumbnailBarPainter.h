#pragma once
// The OpenGL drawing of a thumbnail bar, for the length of one draw: the
// constructor saves the GL state and maps the bar's own space (x -1 ... 1
// across the view, y -1 ... 1 from the bar's outer to its inner edge, z a
// depth, smaller in front) onto its band of the view, mirrored for the top
// bar; the destructor restores everything. Needs a current GL context.
#include "Thumbnail.h"

class ThumbnailBarPainter {
public:
    // viewport: x, y, width, height as GL reports it; direction 1 for the
    // bottom bar, -1 for the top bar; the bar starts offsetY pixels from the
    // view's outer edge and is height pixels high.
    ThumbnailBarPainter(const int viewport[4], int direction, int offsetY, unsigned int height);
    ~ThumbnailBarPainter();
    ThumbnailBarPainter(const ThumbnailBarPainter &) = delete;
    ThumbnailBarPainter &operator=(const ThumbnailBarPainter &) = delete;

    // Two lines along the inner edge: the bar can be resized there.
    void drawResizeLines();
    // brightness 1 as it is; lower values are dimmed, reddish and translucent.
    void drawThumbnail(const Thumbnail &thumbnail, float slotAspect, float brightness);
    // An outline, and with `preview` the picture enlarged beyond the bar's inner edge.
    void drawEmphasized(const Thumbnail &thumbnail, bool preview, float slotAspect);

private:
    int viewport[4];
    int direction;
    unsigned int height;
};
