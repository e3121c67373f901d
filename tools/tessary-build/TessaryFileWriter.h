#pragma once
// Writes a Tessary file: patches are streamed to a temporary file next to the
// target as they come, each at a multiple of 256 bytes; finish() appends the
// entry table and the index, fills in the header and renames the file into
// place. A writer that fails or is never finished leaves no file behind.
#include <Node.h>
#include <PatchEntry.h>
#include <PatchRef.h>
#include <Signature.h>

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <array>
#include <vector>

namespace tessary {

class TessaryFileWriter {
public:
    TessaryFileWriter(const QString &path, const Signature &vertex, const Signature &face, bool compressed);

    // Creates the temporary file; false when it cannot.
    bool open();
    // Appends one patch's bytes (a raw patch, or a compressed stream when the
    // file is compressed) with its bounding sphere; the index of its entry, or
    // -1 on failure.
    int addPatch(const QByteArray &bytes, const std::array<float, 3> &center, float radius,
                 const std::array<qint16, 4> &cone = {});
    // Writes the entry table, index and header, then puts the file in place.
    // Refuses an index or layout that the reader would refuse.
    bool finish(const std::vector<Node> &nodes, const std::vector<PatchRef> &patches,
                const std::array<float, 3> &center, float radius);

    const QString &errorString() const { return m_error; }
    const std::vector<PatchEntry> &entries() const { return m_entries; }

private:
    bool fail(const QString &why);
    bool writeAll(const QByteArray &bytes);
    bool padTo(qint64 position);

    QSaveFile m_file;
    Signature m_vertex;
    Signature m_face;
    bool m_compressed;
    std::vector<PatchEntry> m_entries;
    QString m_error;
};

}
