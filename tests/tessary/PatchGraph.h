#pragma once
// Patch graphs in memory for the pipeline's walks: node i references the
// (child, entry) pairs given, every sphere sits at the origin with radius 1,
// and the view looks at it from 10 units away.
#include "ViewMatrices.h"

#include <MetricTraversal.h>
#include <Tessary.h>

#include <utility>
#include <vector>

namespace PatchGraph {

using Refs = std::vector<std::vector<std::pair<quint32, quint32>>>;

inline void build(tessary::Tessary &t, const Refs &refs, const std::vector<float> &errors, quint32 entryCount)
{
    t.nodes.clear();
    t.patches.clear();
    t.entries.assign(entryCount, tessary::PatchEntry{});
    for (tessary::PatchEntry &e : t.entries)
        e.radius = 1;
    for (std::size_t n = 0; n < refs.size(); ++n) {
        tessary::Node node;
        node.error = errors[n];
        node.radius = 1;
        node.first = quint32(t.patches.size());
        for (const auto &ref : refs[n])
            t.patches.push_back({ref.first, ref.second});
        node.last = quint32(t.patches.size());
        t.nodes.push_back(node);
    }
    t.state = tessary::Tessary::Ready;
}

// A chain 0 -> 1 -> ... -> count (the sink), node i with entry i.
inline void buildChain(tessary::Tessary &t, quint32 count, const std::vector<float> &errors)
{
    Refs refs(count + 1);
    for (quint32 n = 0; n < count; ++n)
        refs[n] = {{n + 1, n}};
    std::vector<float> all = errors;
    all.resize(count + 1, 0);
    build(t, refs, all, count);
}

inline void lookAtOrigin(tessary::MetricTraversal &walk)
{
    const auto projection = ViewMatrices::perspective(60, 1, 0.1f, 100);
    const auto modelview = ViewMatrices::translation(0, 0, -10);
    const int viewport[4] = {0, 0, 100, 100};
    walk.metric.getView(projection.data(), modelview.data(), viewport);
}

}
