/*
 * Draws one model at the finest detail whose patches the GPU stage holds. lockCut runs the
 * inherited walk, which asks expand about nodes; expand locks the patches of an accepted node into
 * drawList and refuses the node at the first patch it cannot lock. drawCut then reads the visited
 * flags and maxNode left by that same walk, finds the patches on the border of the cut and draws
 * them, uploading those that have no buffer yet. unlock has to follow a successful lockCut before
 * the next one, which empties drawList without releasing its tokens.
 */
#include <GL/glew.h>

#include "Renderer.h"

#include "Instance.h"
#include "PatchBuffers.h"
#include "Tessary.h"

#include <QDebug>

#include <algorithm>
#include <cstdint>

namespace tessary {

namespace {

const void *bufferOffset(std::size_t bytes)
{
    return reinterpret_cast<const void *>(static_cast<std::uintptr_t>(bytes));
}

}

void Renderer::render(Instance *instance, int flags)
{
    if (!lockCut(instance->tessary))
        return;
    drawCut(flags);
    unlock();
}

bool Renderer::lockCut(Tessary *t)
{
    missing = nullptr;
    primitives = 0;
    if (t->state != Tessary::Ready)
        return false;
    drawList.clear();
    maxNode = 0;
    traverse(t);
    return true;
}

bool Renderer::outside(const float *center, float radius) const
{
    return metric.frustum.outside({center[0], center[1], center[2]}, radius) > 0;
}

// Refusing a node halfway needs no rollback: if its third patch cannot be locked, the first two
// stay in drawList and unlock releases them with the rest.
bool Renderer::expand(unsigned node, float priority)
{
    if (priority < targetError)
        return false;
    maxNode = std::max(maxNode, quint32(node));
    const Node &n = tessary->nodes[node];
    // A node out of view is accepted without locking, so a patch that is not held does not stop
    // the walk there.
    if (frustumCulling && outside(n.center, n.radius))
        return true;
    const quint32 end = quint32(std::min<std::size_t>(n.last, tessary->patches.size()));
    for (quint32 r = n.first; r < end; ++r) {
        const quint32 entry = tessary->patches[r].patch;
        if (entry >= tessary->entries.size())
            continue;
        const PatchEntry &e = tessary->entries[entry];
        if (frustumCulling && outside(e.center, e.radius))
            continue;
        TessaryToken *token = tessary->token(entry);
        // Above 0 only through this render: listed already.
        if (token->state.loadAcquire() > 0)
            continue;
        if (!token->acquire()) {
            missing = token;
            return false;
        }
        drawList.push_back(token);
    }
    return true;
}

void Renderer::drawCut(int flags)
{
    ensureGlFunctions();
    const Signature &vertex = tessary->vertexSignature();
    const bool normals = vertex.has(Signature::Normal) && (flags & Normals);
    const bool colours = vertex.has(Signature::Colour) && (flags & Colours);
    const bool triangles = tessary->faceSignature().has(Signature::Indices) && (flags & Triangles);

    glEnableClientState(GL_VERTEX_ARRAY);
    if (colours)
        glEnableClientState(GL_COLOR_ARRAY);
    if (normals)
        glEnableClientState(GL_NORMAL_ARRAY);

    // With visited empty, size() - 1 wraps to the largest size_t, so the loop has to test for
    // empty before it indexes.
    const std::size_t lastNode = std::min<std::size_t>(maxNode, visited.size() - 1);
    for (std::size_t i = 0; !visited.empty() && i <= lastNode; ++i) {
        if (!visited[i])
            continue;
        const Node &n = tessary->nodes[i];
        const quint32 end = quint32(std::min<std::size_t>(n.last, tessary->patches.size()));
        for (quint32 r = n.first; r < end; ++r) {
            const PatchRef &ref = tessary->patches[r];
            // A reference into a visited node is replaced by that node's own, finer patches. If
            // node 0 refers to nodes 1 and 2 and only 1 was visited, node 0 draws just its patches
            // that lead to 2.
            if ((ref.node < visited.size() && visited[ref.node]) || ref.patch >= tessary->entries.size())
                continue;
            const PatchEntry &e = tessary->entries[ref.patch];
            if (outside(e.center, e.radius))
                continue;
            TessaryToken *token = tessary->token(ref.patch);
            // Only a patch this render locked is sure to keep its RAM copy while
            // it is drawn; a node outside the view was taken without locking.
            if (token->state.loadAcquire() <= 0 || !token->data) {
                qDebug().noquote() << "could not render patch: " << ref.patch;
                continue;
            }
            if (token->vbo == 0)
                uploadPatch(token);
            drawPatch(*token, normals, colours, triangles);
            primitives += token->nface > 0 ? token->nface : token->nvert;
        }
    }

    // While a buffer is bound, GL reads array pointers as offsets into it, which would break later
    // drawing from client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (normals)
        glDisableClientState(GL_NORMAL_ARRAY);
    if (colours)
        glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void Renderer::drawPatch(const TessaryToken &token, bool normals, bool colours, bool triangles) const
{
    const Signature &vertex = tessary->vertexSignature();
    // The buffer holds all positions, then all normals, then all colours. For 100 vertices with
    // 12-byte positions and 6-byte normals, normals start at 1200 and colours at 1800. Normals
    // count here even when the flags leave them undrawn; a layout without them gives 0 and colours
    // move up to 1200.
    const std::size_t positionBytes = std::size_t(token.nvert) * vertex.attributeSize(Signature::Position);
    const std::size_t normalBytes = std::size_t(token.nvert) * vertex.attributeSize(Signature::Normal);

    glBindBuffer(GL_ARRAY_BUFFER, token.vbo);
    glVertexPointer(3, GL_FLOAT, 0, bufferOffset(0));
    if (normals)
        glNormalPointer(GL_SHORT, 0, bufferOffset(positionBytes));
    if (colours)
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, bufferOffset(positionBytes + normalBytes));
    if (triangles) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, token.ibo);
        glDrawElements(GL_TRIANGLES, GLsizei(token.nface) * 3, GL_UNSIGNED_SHORT, bufferOffset(0));
    } else {
        glDrawArrays(GL_POINTS, 0, token.nvert);
    }
}

void Renderer::unlock()
{
    for (TessaryToken *token : drawList)
        token->release();
    drawList.clear();
}

}
