#pragma once
// The model a Tessary file is built from: a triangle mesh, or a point cloud
// when there are no faces. Normals and colours are per vertex, or absent.
#include "korm/Point3.h"

#include <QtGlobal>

#include <array>
#include <vector>

namespace tessary {

struct InputModel {
    std::vector<korm::Point3f> positions;
    std::vector<korm::Point3f> normals;             // empty, or one per vertex
    std::vector<std::array<quint8, 4>> colours;     // empty, or one RGBA per vertex
    std::vector<quint32> faces;                     // three vertex indices per triangle

    bool isPointCloud() const { return faces.empty(); }
    size_t faceCount() const { return faces.size() / 3; }
    bool hasNormals() const { return !normals.empty(); }
    bool hasColours() const { return !colours.empty(); }
};

}
