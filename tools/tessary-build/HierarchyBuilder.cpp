/*
 * Turns the model into nodes and patches, one octree cell at a time. For each cell, build makes
 * the patches (original geometry in a leaf, a clustered version elsewhere), has them encoded,
 * measures their spheres, and then records the node and its references while writing the patches
 * out. Cells come parent first, which lets a parent set the error of its children before they are
 * visited. The model is held by reference and must outlive the builder; the clustering and cutter
 * scratch is shared, so cells are handled one after another.
 */
#include "HierarchyBuilder.h"

#include "BoundingSphere.h"
#include "CellTree.h"
#include "PatchCutter.h"
#include "VertexClustering.h"

#include "korm/Box3.h"

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

// Grid cells per cube edge tried for a simplification: powers of two, so that
// the grid nests in the child octants.
constexpr int minResolution = 2;
constexpr int maxResolution = 1024;

// Longest distance inside a grid cell of edge 1; multiplied by the step it bounds how far
// clustering within one cell can move a vertex.
const double diagonal = std::sqrt(3.0);

// The largest power of two whose square is within patchSize, capped by maxResolution: 8192 gives
// 64 (4096 fits, 16384 does not) and 16 gives 4. It is only the starting point of the search in
// innerPatches.
int initialResolution(int patchSize)
{
    int r = minResolution;
    while (r * 2 * r * 2 <= patchSize && r < maxResolution)
        r *= 2;
    return r;
}

korm::Point3f boxCenter(const korm::Box3f &box)
{
    // Halved first: the sum of two huge coordinates would overflow.
    return box.min * 0.5f + box.max * 0.5f;
}

std::vector<korm::Point3f> itemPoints(const InputModel &model)
{
    if (model.isPointCloud())
        return model.positions;
    // Centroid f stands for face f, so the indices in the tree's order can be used on the model's
    // faces directly.
    std::vector<korm::Point3f> centroids(model.faceCount());
    for (size_t f = 0; f < centroids.size(); ++f) {
        const korm::Point3f &a = model.positions[model.faces[f * 3]];
        const korm::Point3f &b = model.positions[model.faces[f * 3 + 1]];
        const korm::Point3f &c = model.positions[model.faces[f * 3 + 2]];
        centroids[f] = korm::Point3f((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3);
    }
    return centroids;
}

size_t itemCount(const ClusteredGeometry &g)
{
    return g.tags.size();
}

}

Sphere patchSphere(const RawPatch &patch)
{
    korm::Box3f box;
    const auto point = [&patch](int v) {
        const float *p = &patch.positions[size_t(v) * 3];
        return korm::Point3f(p[0], p[1], p[2]);
    };
    for (int v = 0; v < patch.vertexCount(); ++v)
        box.add(point(v));
    BoundingSphere sphere(boxCenter(box));
    for (int v = 0; v < patch.vertexCount(); ++v)
        sphere.add(point(v));
    return sphere.sphere();
}

HierarchyBuilder::HierarchyBuilder(const InputModel &model, int patchSize)
    : m_model(model), m_patchSize(patchSize), m_clustering(model), m_cutter(model, patchSize)
{
    korm::Box3f box;
    for (const korm::Point3f &p : model.positions)
        box.add(p);
    const double extent = box.isEmpty() ? 0 : std::max({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
    const double magnitude = box.isEmpty() ? 0
                                           : std::max({std::abs(box.min.x), std::abs(box.min.y), std::abs(box.min.z),
                                                       std::abs(box.max.x), std::abs(box.max.y), std::abs(box.max.z)});
    // About a millionth of the model, but never finer than f32 can hold there.
    m_precision = std::max(std::ldexp(extent, -20), std::ldexp(magnitude, -23));
}

template <class F>
void HierarchyBuilder::forEachVertex(const CellTree &tree, quint32 cell, F f) const
{
    const CellTree::Cell &c = tree.cells()[cell];
    for (quint32 k = c.begin; k < c.end; ++k) {
        const quint32 item = tree.order()[k];
        if (m_model.isPointCloud()) {
            f(m_model.positions[item]);
        } else {
            for (int corner = 0; corner < 3; ++corner)
                f(m_model.positions[m_model.faces[size_t(item) * 3 + size_t(corner)]]);
        }
    }
}

Sphere HierarchyBuilder::nodeSphere(const CellTree &tree, quint32 cell, const std::vector<BuiltPatch> &patches) const
{
    // The box is taken from the vertices and not from the cell's cube, since triangles are
    // assigned by centroid and can reach beyond it. The centre must be fixed before the sphere can
    // grow, hence two passes.
    korm::Box3f box;
    forEachVertex(tree, cell, [&box](const korm::Point3f &p) { box.add(p); });
    BoundingSphere sphere(boxCenter(box));
    forEachVertex(tree, cell, [&sphere](const korm::Point3f &p) { sphere.add(p); });
    // encode may have replaced a patch's geometry, so its vertices need not be among the input's.
    // The patch spheres must be set before this call.
    for (const BuiltPatch &patch : patches)
        sphere.add(patch.sphere);
    return sphere.sphere();
}

std::vector<BuiltPatch> HierarchyBuilder::leafPatches(const CellTree &tree, quint32 cell)
{
    const CellTree::Cell &c = tree.cells()[cell];
    const quint32 *items = tree.order().data() + c.begin;
    std::vector<RawPatch> geometry =
        m_model.isPointCloud() ? m_cutter.cutPoints(items, c.count()) : m_cutter.cutFaces(items, c.count());
    std::vector<BuiltPatch> patches(geometry.size());
    for (size_t i = 0; i < geometry.size(); ++i) {
        patches[i].geometry = std::move(geometry[i]);
        patches[i].child = quint32(tree.cells().size()); // the sink
        patches[i].tolerance = m_precision;
    }
    return patches;
}

std::vector<BuiltPatch> HierarchyBuilder::innerPatches(const CellTree &tree, quint32 cell, double &step)
{
    const CellTree::Cell &c = tree.cells()[cell];
    const std::vector<quint32> items(tree.order().begin() + c.begin, tree.order().begin() + c.end);
    // tags[i] names the child cell that holds items[i]. Child runs are positions in the whole
    // order, so c.begin is subtracted: with c.begin 100, a child's run [130, 150) fills tags 30 to
    // 49.
    std::vector<quint32> tags(items.size());
    for (quint32 child : c.children)
        if (child != CellTree::none)
            std::fill(tags.begin() + (tree.cells()[child].begin - c.begin),
                      tags.begin() + (tree.cells()[child].end - c.begin), child);

    // The finest power-of-two grid whose result stays within the patch size.
    const auto simplify = [&](int resolution, ClusteredGeometry &out) {
        const ClusterGrid grid{c.min, double(c.size) / resolution};
        if (m_model.isPointCloud())
            m_clustering.clusterPoints(items, tags, grid, out);
        else
            m_clustering.clusterFaces(items, tags, grid, out);
        return itemCount(out) <= size_t(m_patchSize);
    };
    int resolution = initialResolution(m_patchSize);
    ClusteredGeometry simplified;
    bool fits = simplify(resolution, simplified);
    // Coarsen until the result fits. At minResolution it is kept whether it fits or not.
    while (!fits && resolution > minResolution) {
        resolution /= 2;
        fits = simplify(resolution, simplified);
    }
    ClusteredGeometry finer;
    // Refine only from a result that fits, and stop once it has as many items as the input, as
    // there is no reduction left to undo. A finer result that is too large stays in finer and is
    // not used: if 64 and 128 fit but 256 does not, 128 remains.
    while (fits && resolution < maxResolution && itemCount(simplified) < items.size()
           && simplify(resolution * 2, finer)) {
        resolution *= 2;
        std::swap(simplified, finer);
    }
    // A cell of size 32 at resolution 64 gives a step of 0.5, hence a patch tolerance of 0.03125
    // (unless the precision is coarser) and a child error of about 0.866.
    step = double(c.size) / resolution;

    // One patch (or more, past the vertex limit) per child. A child left with
    // nothing (all its triangles collapsed, or its points rounded into a
    // neighbour's grid cell) still needs a reference to be reachable: it gets
    // one of its own vertices and no face, which in a mesh draws nothing.
    std::vector<BuiltPatch> patches;
    // This cutter indexes the simplified model, while m_cutter indexes the input model; the
    // indices passed must match.
    PatchCutter cutter(simplified.model, m_patchSize);
    std::vector<quint32> mine;
    for (quint32 child : c.children) {
        if (child == CellTree::none)
            continue;
        mine.clear();
        for (quint32 i = 0; i < simplified.tags.size(); ++i)
            if (simplified.tags[i] == child)
                mine.push_back(i);
        std::vector<RawPatch> geometry;
        if (mine.empty()) {
            const quint32 item = tree.order()[tree.cells()[child].begin];
            const quint32 vertex = m_model.isPointCloud() ? item : m_model.faces[size_t(item) * 3];
            // The vertex number comes from the input model, so this needs m_cutter.
            geometry = m_cutter.cutPoints(&vertex, 1);
        } else if (m_model.isPointCloud()) {
            geometry = cutter.cutPoints(mine.data(), mine.size());
        } else {
            geometry = cutter.cutFaces(mine.data(), mine.size());
        }
        for (RawPatch &g : geometry) {
            BuiltPatch patch;
            patch.geometry = std::move(g);
            patch.child = child;
            patch.tolerance = std::max(m_precision, step / 16);
            patches.push_back(std::move(patch));
        }
    }
    return patches;
}

bool HierarchyBuilder::build(const std::function<bool(BuiltPatch &)> &encode,
                             const std::function<bool(const BuiltPatch &)> &write)
{
    m_nodes.clear();
    m_references.clear();
    const CellTree tree(itemPoints(m_model), quint32(m_patchSize), maxDepth);
    const quint32 cellCount = quint32(tree.cells().size());
    // The extra node at index cellCount is the sink that leaf patches refer to.
    m_nodes.resize(cellCount + 1);
    m_nodes[0].error = rootError;
    for (quint32 cell = 0; cell < cellCount; ++cell) {
        double step = 0;
        std::vector<BuiltPatch> patches =
            tree.cells()[cell].isLeaf() ? leafPatches(tree, cell) : innerPatches(tree, cell, step);
        for (BuiltPatch &patch : patches) {
            patch.node = cell;
            // Encoding comes before the sphere, which has to enclose the geometry as the bytes
            // will give it back.
            if (!encode(patch))
                return false;
            patch.sphere = patchSphere(patch.geometry);
        }
        Node &node = m_nodes[cell];
        const Sphere sphere = nodeSphere(tree, cell, patches);
        node.center[0] = sphere.center.x;
        node.center[1] = sphere.center.y;
        node.center[2] = sphere.center.z;
        node.radius = sphere.radius;
        node.first = quint32(m_references.size());
        for (const BuiltPatch &patch : patches) {
            // The second value is the entry's own index, taken before the push. It matches the
            // order of the write calls, so the two must stay in step.
            m_references.push_back({patch.child, quint32(m_references.size())});
            if (!write(patch))
                return false;
            // The sink has no error to set. For other children node.error is already final,
            // because a parent's cell number is lower than its child's; the minimum keeps errors
            // from growing on the way down.
            if (patch.child != cellCount)
                m_nodes[patch.child].error = std::min(node.error, float(step * diagonal));
        }
        node.last = quint32(m_references.size());
    }
    return true;
}

}
