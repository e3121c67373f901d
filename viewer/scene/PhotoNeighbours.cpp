#include "PhotoNeighbours.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

// q's viewpoint in p's camera frame: x right, y up, z in front.
korm::Point3f offsetSeenFrom(const korm::Shotf &p, const korm::Shotf &q)
{
    korm::Point3f seen = p.toCameraFrame(q.viewpoint);
    seen.z = -seen.z;
    return seen;
}

// Fills the entries q's offset points to; true once every entry is filled.
bool fill(PhotoNeighbours::Record &record, const korm::Point3f &offset, int q)
{
    using N = PhotoNeighbours;
    static constexpr int negative[3] = {N::Left, N::Below, N::Behind};
    static constexpr int positive[3] = {N::Right, N::Above, N::InFront};
    for (int axis = 0; axis < 3; ++axis) {
        const float c = offset[axis];
        int &entry = record[c < 0 ? negative[axis] : positive[axis]];
        if (c != 0 && entry == -1)
            entry = q;
    }
    return std::none_of(record.begin(), record.end(), [](int id) { return id == -1; });
}

}

// Walks outwards from p in sem order, one distance at a time, so that a table
// whose entries fill early costs about n log n rather than n squared.
std::vector<PhotoNeighbours::Record> PhotoNeighbours::build(const QVector<korm::Shotf> &cameras,
                                                            const std::vector<int> &sems)
{
    const int n = int(std::min<std::size_t>(std::size_t(cameras.size()), sems.size()));
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&sems](int a, int b) { return sems[a] < sems[b] || (sems[a] == sems[b] && a < b); });
    std::vector<int> rank(n);
    for (int k = 0; k < n; ++k)
        rank[order[k]] = k;

    std::vector<Record> table(n);
    std::vector<int> group;
    for (int p = 0; p < n; ++p) {
        Record &record = table[p];
        record.fill(-1);
        const qint64 sem = sems[p];
        const auto distance = [&](int k) { return std::llabs(qint64(sems[order[k]]) - sem); };
        int below = rank[p] - 1, above = rank[p] + 1;
        bool full = false;
        while (!full && (below >= 0 || above < n)) {
            qint64 nearest = below >= 0 ? distance(below) : distance(above);
            if (below >= 0 && above < n)
                nearest = std::min(distance(below), distance(above));
            group.clear();
            while (below >= 0 && distance(below) == nearest)
                group.push_back(order[below--]);
            while (above < n && distance(above) == nearest)
                group.push_back(order[above++]);
            std::sort(group.begin(), group.end());
            for (int q : group)
                if ((full = fill(record, offsetSeenFrom(cameras[p], cameras[q]), q)))
                    break;
        }
    }
    return table;
}
