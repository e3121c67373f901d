/*
 * Connects the hierarchy to the file writer through two callbacks: encode turns a patch's geometry
 * into bytes, and write hands those bytes and the patch's sphere to the writer. The writer is
 * opened before the hierarchy is built, so a target that cannot be opened costs no build work. The
 * finished nodes, references and root sphere then go to finish().
 */
#include "TessaryBuilder.h"

#include "HierarchyBuilder.h"
#include "PatchCompression.h"
#include "TessaryFileWriter.h"

#include <QFileInfo>

namespace tessary {

bool buildTessary(const InputModel &model, const QString &output, const BuildOptions &options, BuildSummary &summary,
                  QString &error)
{
    summary = BuildSummary();
    if (model.positions.empty()) {
        error = QStringLiteral("the model is empty");
        return false;
    }
    const Signature vertex = Signature::vertex(model.hasNormals(), model.hasColours());
    const Signature face = model.isPointCloud() ? Signature() : Signature::face();
    TessaryFileWriter writer(output, vertex, face, options.compress);
    if (!writer.open()) {
        error = writer.errorString();
        return false;
    }
    HierarchyBuilder hierarchy(model, options.patchSize);
    const auto encode = [&](BuiltPatch &patch) {
        if (!options.compress) {
            patch.bytes = patch.geometry.toBytes();
            return true;
        }
        // The viewer sees the decoded patch, so its sphere is taken from that;
        // decoding here also proves the stream.
        QString why = QStringLiteral("the decoder refuses its stream");
        patch.bytes = compressPatch(patch.geometry, patch.tolerance, why);
        // An empty stream counts as a failure. The decoded result replaces patch.geometry, so
        // compression has to come first.
        if (patch.bytes.isEmpty() || !decodeStream(patch.bytes, vertex, face, patch.geometry)) {
            error = QStringLiteral("could not compress a patch of node %1: %2").arg(patch.node).arg(why);
            return false;
        }
        return true;
    };
    const auto write = [&](const BuiltPatch &patch) {
        const Sphere &s = patch.sphere;
        return writer.addPatch(patch.bytes, {s.center.x, s.center.y, s.center.z}, s.radius) >= 0;
    };
    const bool built = hierarchy.build(encode, write);
    const Node &root = hierarchy.nodes().front();
    if (!built || !writer.finish(hierarchy.nodes(), hierarchy.references(),
                                 {root.center[0], root.center[1], root.center[2]}, root.radius)) {
        // A message set by encode names the node and is kept; otherwise the writer's message is
        // reported.
        if (error.isEmpty())
            error = writer.errorString();
        return false;
    }
    summary.nodes = quint32(hierarchy.nodes().size());
    summary.patches = quint32(hierarchy.references().size());
    // Read after finish(), because only its commit puts the new content at the target path.
    summary.bytes = QFileInfo(output).size();
    return true;
}

}
