#pragma once
// An octree over items given by one point each (a triangle's centroid, or a
// point of a cloud). A cell is split into its eight octants while it holds
// more than `capacity` items, until `maxDepth`; a cell whose items all sit at
// one spot cannot be split and stays a leaf however full it is. Cells are
// numbered breadth first (0 is the root) and the items of a cell's whole
// subtree are one run of `order`.
#include "korm/Point3.h"

#include <QtGlobal>

#include <array>
#include <vector>

namespace tessary {

class CellTree {
public:
    static constexpr int octants = 8;
    static constexpr quint32 none = 0xffffffffu;

    struct Cell {
        korm::Point3f min; // corner of the cube
        float size = 0;    // edge of the cube
        int depth = 0;
        quint32 begin = 0; // run [begin, end) of order
        quint32 end = 0;
        std::array<quint32, octants> children{none, none, none, none, none, none, none, none};

        quint32 count() const { return end - begin; }
        bool isLeaf() const;
    };

    CellTree(const std::vector<korm::Point3f> &points, quint32 capacity, int maxDepth);

    const std::vector<Cell> &cells() const { return m_cells; }
    // Item indices, grouped by cell.
    const std::vector<quint32> &order() const { return m_order; }

private:
    bool canSplit(const Cell &cell, const std::vector<korm::Point3f> &points) const;
    void split(quint32 index, const std::vector<korm::Point3f> &points);

    quint32 m_capacity;
    int m_maxDepth;
    std::vector<Cell> m_cells;
    std::vector<quint32> m_order;
    std::vector<quint32> m_scratch;
    std::vector<quint8> m_octant;
};

}
