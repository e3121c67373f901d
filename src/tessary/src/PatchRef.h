#pragma once
// A patch of a node: the entry of the patch and the node whose patches
// replace it when that node is visited.
#include <QtGlobal>

namespace tessary {

struct PatchRef {
    static constexpr int bytes = 8;

    quint32 node = 0;  // child
    quint32 patch = 0; // entry index

    static PatchRef fromBytes(const char *data);
    void toBytes(char *data) const;
};

}
