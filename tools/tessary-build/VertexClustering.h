#pragma once
// Simplification by vertex clustering: every vertex falls into a cell of a
// regular grid, each occupied cell becomes one vertex (the mean position,
// normal and colour of its members), and a triangle becomes the triangle of
// its vertices' cells, dropped when two of them share a cell and kept once
// when several collapse onto the same one. A point cloud keeps one point per
// occupied cell.
//
// Every item carries a tag (the child cell it belongs to); a result item
// takes the tag of the first input item that made it.
#include "InputModel.h"

#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace tessary {

struct ClusterGrid {
    korm::Point3f origin;
    double step = 1;
};

struct ClusteredGeometry {
    InputModel model;
    std::vector<quint32> tags; // per face of a mesh, per vertex of a cloud
};

class VertexClustering {
public:
    // The vertices clustered; they must outlive this object.
    explicit VertexClustering(const InputModel &pool);

    // Faces of the pool, by index.
    void clusterFaces(const std::vector<quint32> &faces, const std::vector<quint32> &tags, const ClusterGrid &grid,
                      ClusteredGeometry &out);
    // Vertices of the pool, by index.
    void clusterPoints(const std::vector<quint32> &points, const std::vector<quint32> &tags,
                       const ClusterGrid &grid, ClusteredGeometry &out);

private:
    struct Member {
        std::int64_t cell[3];
        quint32 vertex;
        quint32 tag;
    };

    // Sorts the members by grid cell and gives every vertex its cluster
    // (m_cluster); appends one vertex per cluster to out. Returns the tag of
    // each cluster's first member.
    std::vector<quint32> makeClusters(InputModel &out);
    void addMember(quint32 vertex, quint32 tag, const ClusterGrid &grid);

    const InputModel &m_pool;
    std::vector<Member> m_members;
    std::vector<quint32> m_cluster; // per pool vertex; `unset` outside a call
};

}
