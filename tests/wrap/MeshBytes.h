/*
 * Writes numbers into a byte array in a stated byte order, whatever the host's own, and runs
 * finished bytes through the importer, returning mesh and result code together.
 */
#pragma once
// Builds mesh files in memory for the reader tests and reads them back.
#include <wrap/io_trimesh/MeshImport.h>

#include <QByteArray>
#include <QtEndian>

#include <cstring>
#include <initializer_list>

namespace meshbytes {

template <class T>
void appendLE(QByteArray &bytes, T value)
{
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

template <class T>
void appendBE(QByteArray &bytes, T value)
{
    char raw[sizeof(T)];
    qToBigEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

// T is deduced from the list, so its elements must share one type, and that type sets how many
// bytes each takes.
template <class T>
void appendLE(QByteArray &bytes, std::initializer_list<T> values)
{
    for (T v : values)
        appendLE(bytes, v);
}

struct Read {
    korm::PolyMesh mesh;
    // Stays -1 until importBytes has returned.
    int code = -1;
};

inline Read read(korm::MeshFormat format, const QByteArray &bytes, const QString &folder = QString())
{
    Read r;
    korm::ByteInput in(bytes.constData(), size_t(bytes.size()));
    r.code = korm::importBytes(r.mesh, format, in, folder);
    return r;
}

inline korm::Point3f position(const korm::PolyMesh &mesh, int vertex)
{
    return mesh.position(uint32_t(vertex));
}

}
