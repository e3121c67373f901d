/*
 * Hands the model's own arrays to the PLY exporter as pointers with strides, without copying them
 * here, and sets a mask bit for each attribute the model has.
 */
#include "InputModelWriter.h"

#include "wrap/ply/export_PLY.h"

#include <cstdint>

namespace tessary {

bool writeInputModel(const InputModel &model, const QString &path)
{
    korm::ply::MeshView view;
    view.vertexCount = model.positions.size();
    view.position = {model.positions.data(), sizeof(korm::Point3f)};
    int mask = korm::ply::Coord;
    if (model.hasNormals()) {
        view.normal = {model.normals.data(), sizeof(korm::Point3f)};
        mask |= korm::ply::Normal;
    }
    if (model.hasColours()) {
        view.color = {model.colours.data(), sizeof(model.colours[0])};
        mask |= korm::ply::Color;
    }
    // Signed and unsigned forms of one integer type may alias.
    view.faces = reinterpret_cast<const std::int32_t *>(model.faces.data());
    view.faceCount = model.faceCount();
    // Anything but Ok becomes false, so the caller learns that the export failed but not why.
    return korm::ply::export_PLY(path, view, mask, true) == korm::ply::Ok;
}

}
