/*
 * Exports a dataset's vertices without copying them: the vertex array is described to the PLY
 * exporter as a start address and a stride for each property, and the exporter's result is turned
 * into a message.
 */
#include "PointCloudWriter.h"

#include <wrap/ply/export_PLY.h>

#include <cstddef>

bool writePointCloud(const Dataset &dataset, QStringList &problems)
{
    const std::vector<MyVertex> &vertices = dataset.mesh.vertices;
    korm::ply::MeshView view;
    view.vertexCount = vertices.size();
    if (!vertices.empty()) {
        const auto *first = reinterpret_cast<const unsigned char *>(vertices.data());
        // The stride is a whole MyVertex, so the exporter steps from one vertex to the next. The
        // view only borrows this memory: the vector must not change before export_PLY returns.
        view.position = {first + offsetof(MyVertex, position), sizeof(MyVertex)};
        view.color = {first + offsetof(MyVertex, color), sizeof(MyVertex)};
    } else {
        // No vertex to point at, but the type still has colours.
        static const MyVertex none;
        // A stride of 0 is harmless because vertexCount is 0 here.
        view.position = {&none.position, 0};
        view.color = {&none.color, 0};
    }
    const int mask = korm::ply::Coord | korm::ply::Color;
    switch (korm::ply::export_PLY(dataset.plyName, view, mask, true)) {
    case korm::ply::Ok:
        return true;
    case korm::ply::CannotCreate:
        problems << QStringLiteral("cannot create the point cloud \"%1\"").arg(dataset.plyName);
        return false;
    default:
        problems << QStringLiteral("cannot write the point cloud \"%1\"").arg(dataset.plyName);
        return false;
    }
}
