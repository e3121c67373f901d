#include "Traversal.h"

#include "Tessary.h"

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

// Orders the heap: higher priority on top, the smaller node among equals.
bool below(const Traversal::Queued &a, const Traversal::Queued &b)
{
    if (a.priority != b.priority)
        return a.priority < b.priority;
    return a.node > b.node;
}

}

float Traversal::priority(unsigned node)
{
    return tessary->nodes[node].error;
}

bool Traversal::expand(unsigned, float)
{
    return true;
}

void Traversal::traverse(Tessary *t)
{
    tessary = t;
    const std::size_t count = t->nodes.size();
    sink = count > 0 ? quint32(count - 1) : 0;
    heap.clear();
    queued.assign(count, false);
    visited.assign(count, false);
    if (count == 0)
        return;

    add(0);
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), below);
        const Queued top = heap.back();
        heap.pop_back();
        if (!expand(top.node, top.priority))
            break;
        process(top.node);
    }
}

void Traversal::add(quint32 node)
{
    if (node == sink || queued[node])
        return;
    float value = priority(node);
    // A degenerate view can give NaN, which would break the heap order.
    if (std::isnan(value))
        value = 0;
    heap.push_back({node, value});
    std::push_heap(heap.begin(), heap.end(), below);
    queued[node] = true;
}

void Traversal::process(quint32 node)
{
    visited[node] = true;
    const Node &n = tessary->nodes[node];
    // A damaged index must not lead the walk out of the graph.
    const quint32 end = quint32(std::min<std::size_t>(n.last, tessary->patches.size()));
    const std::size_t count = tessary->nodes.size();
    for (quint32 r = n.first; r < end; ++r) {
        const quint32 child = tessary->patches[r].node;
        if (child < count)
            add(child);
    }
}

}
