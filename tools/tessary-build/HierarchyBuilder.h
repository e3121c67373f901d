#pragma once
// Builds the patch graph of a Tessary file from a mesh or point cloud.
//
// An octree (CellTree) cuts the model by triangle centroid (or point) until
// no cell holds more than the patch size. Every cell is a node, numbered
// breadth first, and one more node, the last, is the sink. A leaf carries
// the model's own geometry, cut into patches whose references lead to the
// sink. An inner node carries its whole cell simplified by vertex clustering
// on a grid fine enough to stay within the patch size, split into one patch
// per child cell, each reference naming that child.
//
// A node's error is the worst displacement of the parent's simplification
// (a grid cell's diagonal), never above the parent's own error; the root's
// error is so large that it is always expanded. A node's sphere encloses its
// patches and all the geometry of its cell.
#include "InputModel.h"
#include "PatchCutter.h"
#include "RawPatch.h"
#include "Sphere.h"
#include "VertexClustering.h"

#include <Node.h>
#include <PatchRef.h>

#include <functional>
#include <vector>

namespace tessary {

class CellTree;

struct BuiltPatch {
    RawPatch geometry;
    QByteArray bytes;
    Sphere sphere;
    quint32 node = 0;
    quint32 child = 0;
    // The position error that does not matter for this patch: the model's
    // precision for its own geometry, more for a simplification.
    double tolerance = 0;
};

class HierarchyBuilder {
public:
    static constexpr int defaultPatchSize = 8192;
    static constexpr int minPatchSize = 16;
    static constexpr int maxPatchSize = 0xffff;
    static constexpr int maxDepth = 20;
    static constexpr float rootError = 1e30f;

    // patchSize: faces (points for a cloud) per node, minPatchSize to maxPatchSize.
    HierarchyBuilder(const InputModel &model, int patchSize);

    // Every patch goes first to encode, which fills in its bytes and may
    // replace its geometry by what the bytes will give back (a lossy
    // encoding), and then, with its sphere, to write, in entry order (node by
    // node). Stops and returns false as soon as either does.
    bool build(const std::function<bool(BuiltPatch &)> &encode, const std::function<bool(const BuiltPatch &)> &write);

    const std::vector<Node> &nodes() const { return m_nodes; }
    const std::vector<PatchRef> &references() const { return m_references; }
    // The model's precision: the smallest position step worth keeping.
    double precision() const { return m_precision; }

private:
    std::vector<BuiltPatch> leafPatches(const CellTree &tree, quint32 cell);
    std::vector<BuiltPatch> innerPatches(const CellTree &tree, quint32 cell, double &step);
    Sphere nodeSphere(const CellTree &tree, quint32 cell, const std::vector<BuiltPatch> &patches) const;
    // Calls f with each input vertex of the items in the run.
    template <class F>
    void forEachVertex(const CellTree &tree, quint32 cell, F f) const;

    const InputModel &m_model;
    int m_patchSize;
    double m_precision = 0;
    // Scratch sized by the model, shared by all nodes.
    VertexClustering m_clustering;
    PatchCutter m_cutter;
    std::vector<Node> m_nodes;
    std::vector<PatchRef> m_references;
};

// The sphere of a patch's vertices, centred in their box.
Sphere patchSphere(const RawPatch &patch);

}
