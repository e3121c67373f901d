/*
 * Reads a model file into the plain arrays the builder works on. The imported mesh is filtered
 * into the model, vertices first because the faces are renumbered through the index that step
 * fills. A mesh is then compacted to the vertices in use and given normals if it came without
 * them; a cloud keeps its vertices as they are. Normals end up as unit length or zero, and a model
 * without vertices is refused.
 */
#include "InputModelReader.h"

#include "VertexNormals.h"
#include "wrap/io_trimesh/MeshImport.h"
#include "wrap/io_trimesh/ObjReader.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace tessary {

namespace {

// Marks an index with no target: a vertex left out by copyVertices or, while compacting, one not
// yet given its new number.
constexpr quint32 dropped = std::numeric_limits<quint32>::max();

bool isFinite(const float *p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// OBJ marks the conditions it read on after with odd codes.
bool isWarning(const korm::ImportResult &result)
{
    // For the other formats, a non-zero code is a failure.
    return result.format == korm::MeshFormat::OBJ && result.code % 2 == 1 && result.code < korm::obj::CantOpen;
}

// Copies the vertices worth keeping (the import has already dropped those
// with non-finite coordinates); `index` maps the mesh's vertex indices to the
// model's (or `dropped`).
void copyVertices(const korm::PolyMesh &mesh, InputModel &model, std::vector<quint32> &index)
{
    bool anyNormal = false;
    bool anyColour = false;
    index.assign(mesh.vertices.size(), dropped);
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        const korm::CVertex &vertex = mesh.vertices[v];
        if (vertex.isDeleted())
            continue;
        index[v] = quint32(model.positions.size());
        model.positions.emplace_back(vertex.position[0], vertex.position[1], vertex.position[2]);
        model.normals.emplace_back(vertex.normal[0], vertex.normal[1], vertex.normal[2]);
        model.colours.push_back({vertex.color[0], vertex.color[1], vertex.color[2], vertex.color[3]});
        // Normals and colours are stored for each kept vertex so that they stay parallel to
        // positions. One usable normal, or one colour other than opaque white, is enough to keep
        // the whole list; otherwise it is cleared and counts as absent.
        anyNormal = anyNormal || (isFinite(vertex.normal) && model.normals.back() != korm::Point3f());
        anyColour = anyColour || model.colours.back() != std::array<quint8, 4>{255, 255, 255, 255};
    }
    if (!anyNormal)
        model.normals.clear();
    if (!anyColour)
        model.colours.clear();
}

// Faces on deleted or dropped vertices, and faces repeating a vertex (they
// cover nothing), are left out.
void copyFaces(const korm::PolyMesh &mesh, const std::vector<quint32> &index, InputModel &model)
{
    model.faces.reserve(size_t(mesh.faceCount) * 3);
    for (const korm::CFace &face : mesh.faces) {
        if (face.isDeleted())
            continue;
        const quint32 a = index[face.v[0]], b = index[face.v[1]], c = index[face.v[2]];
        if (a == dropped || b == dropped || c == dropped || a == b || b == c || a == c)
            continue;
        model.faces.insert(model.faces.end(), {a, b, c});
    }
}

// A broken normal read from the file would poison every estimate made from it.
void cleanNormals(InputModel &model)
{
    for (korm::Point3f &n : model.normals) {
        const float length = korm::norm(n);
        // A NaN or infinite component makes the length non-finite. Such a normal becomes zero
        // instead of being removed, which would shift the later entries; (0, 3, 4) becomes (0,
        // 0.6, 0.8).
        n = std::isfinite(length) && length > 0 ? n * (1 / length) : korm::Point3f();
    }
}

}

bool readInputModel(const QString &path, InputModel &model, QString &error, QString &warning)
{
    model = InputModel();
    warning.clear();
    korm::PolyMesh mesh;
    const korm::ImportResult result = korm::import(mesh, path);
    if (result.format == korm::MeshFormat::None) {
        error = QStringLiteral("%1: unknown model format (expected .ply, .stl, .off, .obj or .vmi)").arg(path);
        return false;
    }
    if (result.code != 0 && !isWarning(result)) {
        error = QStringLiteral("%1: %2").arg(path, korm::errorMessage(result.format, result.code));
        return false;
    }
    // The import went on despite this code, so the text is passed to the caller and reading
    // continues.
    if (result.code != 0)
        warning = QStringLiteral("%1: %2").arg(path, korm::errorMessage(result.format, result.code));

    std::vector<quint32> index;
    copyVertices(mesh, model, index);
    copyFaces(mesh, index, model);
    mesh.clear();

    // A mesh that lost all its faces in copyFaces counts as a cloud from here on and keeps its
    // vertices.
    if (!model.isPointCloud()) {
        // A mesh keeps only the vertices its faces use: nothing else is drawn.
        std::vector<quint32> used(model.positions.size(), dropped);
        InputModel compact;
        compact.faces.reserve(model.faces.size());
        for (quint32 v : model.faces) {
            // New numbers follow first use: faces (7, 2, 9) and (2, 7, 4) become (0, 1, 2) and (1,
            // 0, 3).
            if (used[v] == dropped) {
                used[v] = quint32(compact.positions.size());
                compact.positions.push_back(model.positions[v]);
                if (model.hasNormals())
                    compact.normals.push_back(model.normals[v]);
                if (model.hasColours())
                    compact.colours.push_back(model.colours[v]);
            }
            compact.faces.push_back(used[v]);
        }
        model = std::move(compact);
        // Computed after compacting, so the normals match the new vertex numbers.
        if (!model.hasNormals())
            model.normals = vertexNormals(model.positions, model.faces);
    }
    cleanNormals(model);
    // Only a model without faces can get here empty, since a mesh has at least the vertices of one
    // face.
    if (model.positions.empty()) {
        error = QStringLiteral("%1: the model is empty").arg(path);
        return false;
    }
    return true;
}

}
