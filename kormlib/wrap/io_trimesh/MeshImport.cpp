/*
 * Loads a mesh file by choosing a reader from the path's ending, and turns the reader's numeric
 * code into a message. import checks the path and opens the file, importBytes runs the reader and
 * then settles the mesh, and errorMessage looks the code up later. Codes mean something only
 * together with their format, because each format has its own table. The mesh is cleared on each
 * path through import, so a failure does not leave the previous mesh in place.
 */
#include "MeshImport.h"

#include "ObjReader.h"
#include "OffReader.h"
#include "PlyMeshReader.h"
#include "StlReader.h"
#include "VmiReader.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <iterator>

namespace korm {

namespace {

struct Suffix {
    const char *text;
    MeshFormat format;
};

// A new format needs an entry here, a case in importBytes and one in errorMessage, and one in
// cantOpen if its code for an unopened file is not 1.
constexpr Suffix suffixes[] = {
    {"ply", MeshFormat::PLY}, {"stl", MeshFormat::STL}, {"off", MeshFormat::OFF},
    {"obj", MeshFormat::OBJ}, {"vmi", MeshFormat::VMI},
};

// The row number is the reader's code, as in the STL, OFF and VMI tables, so inserting or removing
// a row would shift the messages after it.
const char *const plyMessages[] = {
    "No errors",
    "Can't open file",
    "Header not found",
    "Eof in header",
    "Format not found",
    "Syntax error on header",
    "Property without element",
    "Bad type name",
    "Element not found",
    "Property not found",
    "Bad type on addtoread",
    "Incompatible type",
    "Bad cast",
    "",
    "No vertex field found",
    "No face field found",
    "Unespected eof",
    "Face with more than 3 vertices",
    "Bad vertex index in face",
    "Face with no 6 texture coordinates",
    "Number of color differ from vertices",
    "Bad vertex index in edge",
};

const char *const stlMessages[] = {"No errors", "Can't open file", "Premature End of file"};

const char *const offMessages[] = {
    "No errors",
    "Can't open file",
    "Invalid file",
    "Invalid file: OFF file should have in the first line the OFF keyword as a first token",
    "Unsupported format",
    "Face with more than 3 vertices",
    "File with high dimensional vertexes are not supported",
};

// Indexed by half the code, unlike the other tables: codes 10 and 11 both give row 5, "Can't open
// file".
const char *const objMessages[] = {
    "No errors",
    "Material library file wrong or not found, a default white material is used",
    "Some materials definitions were not found, a default white material is used where no material was available",
    "Texture file not found",
    "Identical index vertices found in the same face",
    "Can't open file",
    "Premature End of file",
    "File opening aborted",
    "No vertex field found",
    "No face field found",
    "Vertex statement with less than 3 coords",
    "Texture coords statement with less than 2 coords",
    "Vertex normal statement with less than 3 coords",
    "Face with less than 3 vertices",
    "Bad vertex index in face",
    "Bad texture coords index in face",
};

const char *const vmiMessages[] = {
    "No errors",
    "The file has a incompatible vertex signature",
    "The file has a incompatible Face signature",
    "General failure of the file opening",
};

// Takes the table by reference so that its length N is known; a code outside it gives "Unknown
// error" instead of a read past the end.
template <size_t N>
QString fromTable(const char *const (&table)[N], int row)
{
    return row >= 0 && size_t(row) < N ? QString::fromLatin1(table[row]) : QStringLiteral("Unknown error");
}

// Gives the code that the format's own table explains as a failed opening. The default 1 fits PLY,
// STL and OFF, where row 1 is "Can't open file".
int cantOpen(MeshFormat format)
{
    switch (format) {
    case MeshFormat::OBJ:
        return obj::CantOpen;
    case MeshFormat::VMI:
        return vmi::GeneralFailure;
    default:
        return 1;
    }
}

}

// Ignores case and returns the first entry that matches, so "SCAN.PLY" is PLY.
MeshFormat formatOfPath(const QString &path)
{
    for (const Suffix &s : suffixes)
        if (path.endsWith(QLatin1String(s.text), Qt::CaseInsensitive))
            return s.format;
    return MeshFormat::None;
}

int importBytes(PolyMesh &mesh, MeshFormat format, ByteInput &in, const QString &folder)
{
    // Cleared before the format is looked at, so MeshFormat::None also ends with an empty mesh,
    // with code 1.
    mesh.clear();
    int code = 1;
    switch (format) {
    case MeshFormat::PLY:
        code = readPlyMesh(mesh, in);
        break;
    case MeshFormat::STL:
        code = readStlMesh(mesh, in);
        break;
    case MeshFormat::OFF:
        code = readOffMesh(mesh, in);
        break;
    case MeshFormat::OBJ:
        // Only this reader is given the folder.
        code = readObjMesh(mesh, in, folder);
        break;
    case MeshFormat::VMI:
        code = readVmiMesh(mesh, in);
        break;
    case MeshFormat::None:
        break;
    }
    // VMI keeps the face normals it stores; no other format carries them.
    const int nonFinite = mesh.settle(format == MeshFormat::VMI);
    // settle has run whatever code the reader returned, so vertices can be dropped after a failed
    // read too. The count is only logged and does not change the code.
    if (nonFinite > 0)
        qDebug().noquote() << QStringLiteral("%1 vertices with non-finite coordinates dropped").arg(nonFinite);
    return code;
}

ImportResult import(PolyMesh &mesh, const QString &path)
{
    ImportResult result;
    result.format = formatOfPath(path);
    if (result.format == MeshFormat::None) {
        mesh.clear();
        return result;
    }
    const QFileInfo info(path);
    QFile file(path);
    // Only regular files: a device or a pipe could never end.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        // No reader runs on this path, so the mesh has to be cleared here.
        mesh.clear();
        result.code = cantOpen(result.format);
        return result;
    }
    // The input works on the local file, which is declared first and so outlives it.
    ByteInput in(&file);
    result.code = importBytes(mesh, result.format, in, info.absolutePath());
    return result;
}

QString errorMessage(MeshFormat format, int code)
{
    switch (format) {
    case MeshFormat::PLY:
        return fromTable(plyMessages, code);
    case MeshFormat::STL:
        return fromTable(stlMessages, code);
    case MeshFormat::OFF:
        return fromTable(offMessages, code);
    case MeshFormat::OBJ:
        // Negative codes are set apart before halving, because -1 / 2 is 0 in C++ and would be
        // shown as "No errors".
        return fromTable(objMessages, code < 0 ? -1 : code / 2);
    case MeshFormat::VMI:
        return fromTable(vmiMessages, code);
    case MeshFormat::None:
        break;
    }
    return QStringLiteral("Unknown type");
}

}
