#pragma once
// Shared body of the polygon reader fuzz targets: the bytes are read from
// memory and again through a small window (as files are), and whatever the
// reader returns must be a mesh that can be drawn without reading out of bounds,
// and whose vertices all have finite coordinates.
#include <wrap/io_trimesh/MeshImport.h>

#include <QBuffer>
#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace meshfuzz {

inline void check(const korm::PolyMesh &mesh)
{
    for (const korm::CVertex &v : mesh.vertices)
        if (!std::isfinite(v.position[0]) || !std::isfinite(v.position[1]) || !std::isfinite(v.position[2]))
            abort();
    for (const korm::CFace &f : mesh.faces)
        for (uint32_t v : f.v)
            if (v >= mesh.vertices.size())
                abort();
    if (mesh.vertexCount > int(mesh.vertices.size()) || mesh.faceCount > int(mesh.faces.size()))
        abort();
}

inline void read(korm::MeshFormat format, const uint8_t *data, size_t size)
{
    korm::PolyMesh mesh;
    korm::ByteInput memory(reinterpret_cast<const char *>(data), size);
    const int code = korm::importBytes(mesh, format, memory);
    check(mesh);
    if (korm::errorMessage(format, code).isNull())
        abort();

    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    korm::ByteInput windowed(&buffer, 64);
    korm::importBytes(mesh, format, windowed);
    check(mesh);
}

}
