#pragma once
// One walk of a Tessary's patch graph from the root, coarse to fine: the node
// with the highest priority is taken next, and the walk ends at the first node
// that expand() refuses. Each node reached is evaluated once; visited marks the
// nodes expanded. The object is reused from walk to walk.
#include <QtGlobal>

#include <vector>

namespace tessary {

class Tessary;

class Traversal {
public:
    struct Queued {
        quint32 node;
        float priority;
    };

    virtual ~Traversal() = default;
    virtual float priority(unsigned node);
    virtual bool expand(unsigned node, float priority);

    void traverse(Tessary *tessary);

    Tessary *tessary = nullptr;
    std::vector<bool> visited;
    std::vector<bool> queued;
    std::vector<Queued> heap; // max-heap by priority, then smaller node
    quint32 sink = 0;

private:
    void add(quint32 node);
    void process(quint32 node);
};

}
