#pragma once
// The walk that draws: it takes nodes from coarse to fine while their error
// reaches the target and stops at the first node with a patch the GPU stage
// does not hold, so the cut it draws is always fully resident. Patches are
// locked for the draw and unlocked after it.
#include "MetricTraversal.h"
#include "TessaryToken.h"

#include <vector>

namespace tessary {

class Instance;

class Renderer : public MetricTraversal {
public:
    // Render flags: bit 0 triangles, bit 1 normals, bit 2 colours.
    enum Flag { Triangles = 1, Normals = 2, Colours = 4 };

    // Locks, draws and unlocks the finest resident cut of the instance's model
    // for the view in metric. GUI thread, GL context current.
    void render(Instance *instance, int flags);

    // The steps of render: walk and lock (false, with nothing locked, when the
    // model is not ready), draw the locked cut, unlock. The walk needs no GL.
    bool lockCut(Tessary *tessary);
    void drawCut(int flags);
    void unlock();

    bool expand(unsigned node, float priority) override;

    bool frustumCulling = true;
    // Tokens locked by the current render, each once.
    std::vector<TessaryToken *> drawList;
    // The largest node passed to expand during the current render.
    quint32 maxNode = 0;
    // The patch the GPU stage did not hold that stopped the last walk; null
    // when the walk drew the whole cut it wanted.
    TessaryToken *missing = nullptr;
    // Triangles (points of a cloud) the last render drew.
    quint64 primitives = 0;

private:
    bool outside(const float *center, float radius) const;
    void drawPatch(const TessaryToken &token, bool normals, bool colours, bool triangles) const;
};

}
