#pragma once
// A triangle mesh or point cloud held whole in memory, as the importers build
// it and the viewer draws it. Faces refer to vertices by index.
#include <korm/Box3.h>
#include "korm/Shot.h"

#include <QStringList>

#include <cstdint>
#include <vector>

namespace korm {

enum : uint32_t { DeletedFlag = 1 };

struct CVertex {
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
    uint32_t flags = 0;
    uint8_t color[4] = {255, 255, 255, 255};

    bool isDeleted() const { return flags & DeletedFlag; }
};

struct WedgeTexCoord {
    float u = 0;
    float v = 0;
    int16_t n = 0; // texture index
};

struct CFace {
    uint32_t v[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
    uint32_t flags = 0;
    WedgeTexCoord wedge[3];

    bool isDeleted() const { return flags & DeletedFlag; }
};

static_assert(sizeof(CVertex) == 32, "vertex records are drawn as 32-byte client arrays");
static_assert(sizeof(WedgeTexCoord) == 12, "wedge texture coordinates are padded to 12 bytes");
static_assert(sizeof(CFace) == 64, "face records are 64 bytes");

class PolyMesh {
public:
    std::vector<CVertex> vertices;
    std::vector<CFace> faces;
    int vertexCount = 0; // not marked deleted
    int faceCount = 0;   // not marked deleted
    Box3f bbox;
    Shotf camera;
    QStringList textures;

    void clear();
    // Room for this many records in all. A model's arrays run to hundreds of
    // megabytes; they are held in large pages where the system offers them,
    // which saves most of the cost of first touching the memory.
    void reserveVertices(size_t total);
    void reserveFaces(size_t total);
    // The box of the positions of all vertices not marked deleted.
    void updateBoundingBox();
    // Makes what a reader built safe to draw, in one pass over the faces:
    // vertices with a NaN or infinite coordinate (which would make the box
    // and all drawn from it meaningless) are dropped, with the faces on them
    // and the faces on vertices that do not exist, and the other faces are
    // renumbered; each face gets its unit normal from its corners (zero when
    // degenerate) unless `keepFaceNormals`; the counts are updated.
    // Returns how many vertices were dropped.
    int settle(bool keepFaceNormals);

    Point3f position(uint32_t vertex) const;
};

}
