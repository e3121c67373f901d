#pragma once
// The neighbour table of the arrow keys: for every photograph, the nearest
// photographs by ordering number (sem) that lie above, below, left, right, in
// front of and behind it, seen from its own camera.
#include <korm/Shot.h>

#include <QVector>

#include <array>
#include <vector>

class PhotoNeighbours {
public:
    enum Direction { Above, Below, Left, Right, InFront, Behind };
    using Record = std::array<int, 6>;

    // One record per camera, -1 where no photograph lies that way. The others
    // are taken by increasing |sem difference|, ties in index order; each
    // fills the still empty entries its offset points to, per axis, and an
    // offset of exactly 0 on an axis fills nothing there.
    static std::vector<Record> build(const QVector<korm::Shotf> &cameras, const std::vector<int> &sems);
};
