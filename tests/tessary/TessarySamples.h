#pragma once
// Small Tessary files for the reader's tests, written with the builder's file
// writer: three patches under a three-node index (root, one inner node, sink).
#include <RawPatch.h>
#include <TessaryFileWriter.h>

#include <QByteArray>
#include <QString>

#include <vector>

namespace TessarySamples {

using tessary::Node;
using tessary::PatchRef;
using tessary::RawPatch;

// A w x h grid of vertices cut into 2 (w - 1)(h - 1) triangles, listed row by
// row so that a vertex-cache reordering moves them.
inline RawPatch gridPatch(int w, int h, bool normals, bool colours)
{
    RawPatch patch;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            patch.positions.insert(patch.positions.end(), {float(x), float(y), float(x * y) * 0.25f});
            if (normals)
                patch.normals.insert(patch.normals.end(), {qint16(x * 100), qint16(-y * 100), 32000});
            if (colours)
                patch.colours.insert(patch.colours.end(), {quint8(x * 20), quint8(y * 20), 7, 255});
        }
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            const quint16 v = quint16(y * w + x);
            patch.faces.insert(patch.faces.end(), {v, quint16(v + 1), quint16(v + w)});
            patch.faces.insert(patch.faces.end(), {quint16(v + 1), quint16(v + w + 1), quint16(v + w)});
        }
    return patch;
}

inline std::vector<Node> sampleNodes()
{
    Node root{{1, 2, 3}, 10, 8, 0, 1};
    Node inner{{1, 2, 3}, 6, 2, 1, 3};
    Node sink{{0, 0, 0}, 0, 0, 3, 3};
    return {root, inner, sink};
}

inline std::vector<PatchRef> sampleRefs()
{
    return {{1, 0}, {2, 1}, {2, 2}};
}

// Writes the patches' bytes under the sample index; false with a test failure
// message in error when the writer refuses.
inline bool writeSample(const QString &path, const std::vector<QByteArray> &patches, QString *error = nullptr,
                        const tessary::Signature &vertex = tessary::Signature::vertex(true, true),
                        bool compressed = false)
{
    tessary::TessaryFileWriter writer(path, vertex, tessary::Signature::face(), compressed);
    bool ok = writer.open();
    for (size_t i = 0; ok && i < patches.size(); ++i)
        ok = writer.addPatch(patches[i], {float(i), 0, 0}, 1.5f + float(i)) == int(i);
    ok = ok && writer.finish(sampleNodes(), sampleRefs(), {1, 2, 3}, 10);
    if (error)
        *error = writer.errorString();
    return ok;
}

inline std::vector<RawPatch> samplePatches()
{
    return {gridPatch(5, 4, true, true), gridPatch(3, 3, true, true), gridPatch(2, 3, true, true)};
}

inline std::vector<QByteArray> bytesOf(const std::vector<RawPatch> &patches)
{
    std::vector<QByteArray> bytes;
    for (const RawPatch &p : patches)
        bytes.push_back(p.toBytes());
    return bytes;
}

// The records as the file stores them, to compare what was read with what was written.
template <class Record>
QByteArray recordBytes(const std::vector<Record> &records)
{
    QByteArray bytes(int(records.size()) * Record::bytes, Qt::Uninitialized);
    for (size_t i = 0; i < records.size(); ++i)
        records[i].toBytes(bytes.data() + i * Record::bytes);
    return bytes;
}

}
