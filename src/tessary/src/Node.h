#pragma once
// One node of the patch graph: its bounding sphere, its geometric error and
// the range [first, last) of its patch references.
#include <QtGlobal>

namespace tessary {

struct Node {
    static constexpr int bytes = 32;

    float center[3] = {0, 0, 0};
    float radius = 0;
    float error = 0;
    quint32 first = 0;
    quint32 last = 0;

    static Node fromBytes(const char *data);
    void toBytes(char *data) const;
};

}
