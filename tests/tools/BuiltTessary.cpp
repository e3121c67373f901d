/*
 * Loads a finished Tessary file through the reader, checks its structure and turns its finest
 * level back into plain geometry; two free functions make input models. open must succeed first,
 * since it fills patches index for index with file.entries, and the checks and queries then work
 * on both without loading more. The last node is the sink, and a reference to it marks a patch of
 * the finest level.
 */
#include "BuiltTessary.h"

#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using tessary::Node;

float distance(const float *a, const float *b)
{
    // Subtracting and squaring in double leaves one rounding to float, at the end.
    const double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1], dz = double(a[2]) - b[2];
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// Room for the rounding of a reader that tests in f32.
bool encloses(float radius, float reach)
{
    // The relative part grows with the radius and the absolute part serves a radius of 0: radius
    // 100 admits a reach of about 100.001, radius 0 one of 1e-6. A NaN compares false and so
    // counts as not enclosed.
    return reach <= radius * (1 + 1e-5f) + 1e-6f;
}

}

bool BuiltTessary::open(const QString &name)
{
    // Cleared first, so a failed open leaves exactly one line, the reason.
    problems.clear();
    // The spy must exist before open, or a signal sent during that call would be missed. A file
    // already Ready skips the wait, which only counts signals that arrive while it runs.
    QSignalSpy ready(&file, &tessary::Tessary::ready);
    if (!file.open(name, true) || (file.state != tessary::Tessary::Ready && !ready.wait(10000))) {
        problems << QStringLiteral("cannot open %1").arg(name);
        return false;
    }
    // Point patches have no face layout; their raw bytes read the same under the triangle one.
    const tessary::Signature face = tessary::Signature::face();
    patches.resize(file.entries.size());
    for (quint32 e = 0; e < file.entries.size(); ++e) {
        // Each patch is parsed between loadPatch and unloadPatch, while its token holds the data.
        tessary::TessaryToken *token = file.token(e);
        if (file.loadPatch(token) < 0
            || !tessary::RawPatch::fromBytes(token->data, token->size, file.vertexSignature(), face, patches[e])) {
            problems << QStringLiteral("patch %1 cannot be read").arg(e);
            return false;
        }
        file.unloadPatch(token);
    }
    return true;
}

// Collects broken rules and carries on after each, except when there are too few nodes for the
// later checks. References must be in range, because their node and patch numbers index the
// vectors directly.
QStringList BuiltTessary::layoutProblems() const
{
    QStringList p;
    const std::vector<Node> &nodes = file.nodes;
    if (nodes.size() < 2)
        return {QStringLiteral("fewer than two nodes")};
    const Node &last = nodes.back();
    if (last.first != last.last || last.radius != 0 || last.error != 0)
        p << QStringLiteral("the last node is no sink");
    if (nodes[0].error < 1e20f)
        p << QStringLiteral("the root's error %1 would not always be expanded").arg(nodes[0].error);

    std::vector<bool> reached(nodes.size(), false);
    std::vector<int> uses(file.entries.size(), 0);
    for (quint32 n = 0; n < nodes.size(); ++n) {
        const Node &node = nodes[n];
        // Nodes are visited in rising order, so at this point only earlier nodes have set the
        // flag. If node 3 is referenced by node 5 alone, reached[3] is still false when n is 3.
        if (n > 0 && n < sink() && !reached[n])
            p << QStringLiteral("node %1 is not referenced by an earlier node").arg(n);
        for (quint32 r = node.first; r < node.last; ++r) {
            const tessary::PatchRef &ref = file.patches[r];
            reached[ref.node] = true;
            ++uses[ref.patch];
            // References that lead only to higher numbers rule out cycles and let depth() work in
            // one pass.
            if (ref.node == 0 || ref.node <= n)
                p << QStringLiteral("node %1 refers back to node %2").arg(n).arg(ref.node);
            if (nodes[ref.node].error > node.error)
                p << QStringLiteral("error grows from node %1 to %2").arg(n).arg(ref.node);
            const tessary::PatchEntry &entry = file.entries[ref.patch];
            const tessary::RawPatch &patch = patches[ref.patch];
            // A sphere lies inside another if centre distance plus its own radius fits: distance 3
            // and patch radius 2 need a node radius of 5.
            if (!encloses(node.radius, distance(node.center, entry.center) + entry.radius))
                p << QStringLiteral("node %1 does not enclose patch %2").arg(n).arg(ref.patch);
            if (patch.vertexCount() < 1 || patch.vertexCount() > 0xffff || patch.faceCount() > 0xffff)
                p << QStringLiteral("patch %1 has %2 vertices").arg(ref.patch).arg(patch.vertexCount());
            for (int v = 0; v < patch.vertexCount(); ++v)
                if (!encloses(entry.radius, distance(entry.center, &patch.positions[size_t(v) * 3]))) {
                    p << QStringLiteral("patch %1 does not enclose its vertex %2").arg(ref.patch).arg(v);
                    // One vertex outside is enough; the rest of the patch would only repeat the
                    // message.
                    break;
                }
            if (std::any_of(patch.faces.begin(), patch.faces.end(),
                            [&patch](quint16 i) { return i >= patch.vertexCount(); }))
                p << QStringLiteral("patch %1 has a face index past its vertices").arg(ref.patch);
        }
    }
    // Catches entries that are never used as well as those used twice.
    if (std::count(uses.begin(), uses.end(), 1) != std::ptrdiff_t(uses.size()))
        p << QStringLiteral("some patch is not used exactly once");

    // Patches lie between the header and the entry table, one after the other.
    std::vector<tessary::PatchEntry> byOffset = file.entries;
    // Entries need not be listed in file order, so a copy is sorted. Gaps between patches are
    // accepted; only a start before the previous end is a problem.
    std::sort(byOffset.begin(), byOffset.end(),
              [](const tessary::PatchEntry &a, const tessary::PatchEntry &b) { return a.offset < b.offset; });
    quint64 end = tessary::TessaryHeader::bytes;
    for (const tessary::PatchEntry &entry : byOffset) {
        if (entry.fileOffset() < end)
            p << QStringLiteral("patch data at %1 overlaps").arg(entry.fileOffset());
        end = entry.fileOffset() + entry.size;
    }
    if (end > file.headerFields().entryTableOffset)
        p << QStringLiteral("patch data runs into the entry table");
    return p;
}

tessary::InputModel BuiltTessary::finestGeometry() const
{
    tessary::InputModel model;
    for (const tessary::PatchRef &ref : file.patches) {
        if (ref.node != sink())
            continue;
        const tessary::RawPatch &patch = patches[ref.patch];
        // Face indices count from 0 within each patch, so they are shifted by the vertices already
        // in the model: with 100 there, index 5 becomes 105.
        const quint32 base = quint32(model.positions.size());
        for (int v = 0; v < patch.vertexCount(); ++v) {
            const float *x = &patch.positions[size_t(v) * 3];
            model.positions.emplace_back(x[0], x[1], x[2]);
            if (patch.hasNormals()) {
                const qint16 *n = &patch.normals[size_t(v) * 3];
                model.normals.emplace_back(n[0] / 32767.0f, n[1] / 32767.0f, n[2] / 32767.0f);
            }
            if (patch.hasColours()) {
                const quint8 *c = &patch.colours[size_t(v) * 4];
                model.colours.push_back({c[0], c[1], c[2], c[3]});
            }
        }
        for (quint16 i : patch.faces)
            model.faces.push_back(base + i);
    }
    return model;
}

// Counts levels of nodes without the sink: a root that leads only to the sink gives 1, a chain 0,
// 1, 2, sink gives 3. The rising order works because a node's level is set by earlier nodes before
// it is read.
int BuiltTessary::depth() const
{
    std::vector<int> level(file.nodes.size(), 0);
    int deepest = 0;
    for (quint32 n = 0; n < sink(); ++n)
        for (quint32 r = file.nodes[n].first; r < file.nodes[n].last; ++r)
            if (file.patches[r].node != sink()) {
                level[file.patches[r].node] = level[n] + 1;
                deepest = std::max(deepest, level[n] + 1);
            }
    return deepest + 1;
}

// n must be at least 1, since the coordinates are divided by it.
tessary::InputModel gridModel(int n, bool normals, bool colours)
{
    tessary::InputModel model;
    const auto height = [](float x, float y) { return 0.1f * std::sin(6 * x) * std::cos(5 * y); };
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float x = float(i) / n, y = float(j) / n;
            model.positions.emplace_back(x, y, height(x, y));
            if (normals) {
                // The partial derivatives of height; the normal is (-dx, -dy, 1) scaled to length
                // 1. The 1 keeps the length from being zero.
                const float dx = 0.6f * std::cos(6 * x) * std::cos(5 * y), dy = -0.5f * std::sin(6 * x) * std::sin(5 * y);
                const float length = std::sqrt(dx * dx + dy * dy + 1);
                model.normals.emplace_back(-dx / length, -dy / length, 1 / length);
            }
            if (colours)
                model.colours.push_back({quint8(i * 7), quint8(j * 13), quint8((i + j) * 3), 255});
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // a to b is one step in y, a to c one step in x. With n = 2 a row has 3 vertices, so
            // the square at i = 1, j = 0 has a = 3, b = 4, c = 6, d = 7.
            const quint32 a = quint32(i * (n + 1) + j), b = a + 1, c = a + quint32(n) + 1, d = c + 1;
            model.faces.insert(model.faces.end(), {a, c, b, b, c, d});
        }
    return model;
}

tessary::InputModel cloudModel(int count, bool normals, bool colours)
{
    tessary::InputModel model;
    // A fixed seed repeats the model from run to run. Normals and colours draw from the same
    // generator, so switching them on changes the positions after the first point.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < count; ++i) {
        model.positions.emplace_back(unit(random), unit(random), unit(random));
        if (normals) {
            // Spread over the upper half sphere; never zero.
            const float a = unit(random) * 6.2831853f, z = 0.2f + 0.8f * unit(random), r = std::sqrt(1 - z * z);
            model.normals.emplace_back(r * std::cos(a), r * std::sin(a), z);
        }
        if (colours)
            model.colours.push_back({quint8(random()), quint8(random()), quint8(random()), 255});
    }
    return model;
}
