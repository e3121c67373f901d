#pragma once
// Cuts geometry that refers to a shared vertex pool into patches that stand
// alone: each patch gets its own copy of the vertices its faces use, at most
// 65535 vertices and at most `maxFaces` faces (or `maxFaces` points of a cloud).
#include "InputModel.h"
#include "RawPatch.h"

#include <vector>

namespace tessary {

class PatchCutter {
public:
    static constexpr int maxVertices = 0xffff;

    // The pool must outlive this object.
    PatchCutter(const InputModel &pool, int maxFaces);

    // Faces of the pool, by index, in the order given.
    std::vector<RawPatch> cutFaces(const quint32 *faces, size_t count);
    // Vertices of the pool, by index, as point patches.
    std::vector<RawPatch> cutPoints(const quint32 *points, size_t count);

private:
    // The patch's index of pool vertex v, copying it in on first use.
    quint16 localVertex(quint32 v, RawPatch &patch);
    void appendVertex(quint32 v, RawPatch &patch) const;
    void forgetCopies();

    const InputModel &m_pool;
    int m_maxFaces;
    std::vector<quint32> m_local;  // per pool vertex: index in the patch being made
    std::vector<quint32> m_copied; // pool vertices of that patch
};

}
