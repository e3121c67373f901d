#pragma once
// The entry to the polygon readers: the reader is chosen by the file's suffix,
// and every result code has a message per format.
#include "PolyMesh.h"
#include "wrap/ply/ByteInput.h"

#include <QString>

namespace korm {

enum class MeshFormat { None, PLY, STL, OFF, OBJ, VMI };

struct ImportResult {
    MeshFormat format = MeshFormat::None;
    int code = 1;
};

// By the last three characters of the path, compared without regard to case:
// "ply", "stl", "off", "obj", "vmi" in this order; None if none matches.
MeshFormat formatOfPath(const QString &path);

// Replaces the mesh with the file's contents. With no format the code is 1.
// A reader's failure leaves the mesh with what it had read, always with valid
// face references, face normals where the file has none, and fresh counts.
// Vertices with non-finite coordinates are dropped with their faces, and
// their number is written as a debug line.
ImportResult import(PolyMesh &mesh, const QString &path);

// The same from bytes already at hand. Other files the model names (OBJ
// material libraries) are looked up in `folder`; with none, no file is read.
int importBytes(PolyMesh &mesh, MeshFormat format, ByteInput &in, const QString &folder = QString());

// The message of a result code; "Unknown type" with no format, "Unknown error"
// for a code outside the format's table.
QString errorMessage(MeshFormat format, int code);

}
