/*
 * Handles the statements one line at a time and builds the mesh as it goes, so a face can refer
 * only to vertices, texture coordinates and normals that stand above it. Texture coordinates and
 * normals are kept aside in the reader; a face line is first resolved into corners, then cut into
 * triangles that take their texture coordinates and material from the reader's state. An error
 * returns at once and leaves the mesh as filled so far, while the first warning is remembered and
 * returned after the last line.
 */
#include "ObjReader.h"

#include "ObjMaterials.h"
#include "PolygonTriangulation.h"
#include "wrap/ply/TextNumber.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace korm {

namespace {

// One corner of a face line, with its indices already 0-based; a texcoord of -1 means the corner
// names none.
struct Corner {
    uint32_t vertex = 0;
    int64_t texcoord = -1;
};

// The state of one read. The mesh must hold no vertices at the start: file indices are applied to
// mesh_.vertices unshifted, and explicitColour_ has entries only for the vertices read here.
class ObjReader {
public:
    ObjReader(PolyMesh &mesh, const QString &folder) : mesh_(mesh), folder_(folder) {}
    int read(ByteInput &in);

private:
    int readVertex(Words &words);
    int readFace(Words &words);
    void loadLibraries(std::string_view names);
    bool loadLibrary(std::string_view name);
    void useMaterial(std::string_view name);
    void addTriangles();
    // Keeps the first warning only, since read() can return a single code.
    void warn(int code)
    {
        if (warning_ == obj::NoError)
            warning_ = code;
    }
    QString path(std::string_view name) const
    {
        return QDir(folder_).filePath(QString::fromUtf8(name.data(), qsizetype(name.size())));
    }

    PolyMesh &mesh_;
    const QString folder_;
    int warning_ = obj::NoError;
    std::vector<std::pair<float, float>> texcoords_;
    std::vector<Point3f> normals_;
    // Per vertex: coloured on its "v" line, which a material does not override.
    std::vector<bool> explicitColour_;
    std::vector<ObjMaterial> materials_;
    bool librariesMissing_ = false;
    // The material in use: none until "usemtl"; white when it names no known material.
    enum : int { NoMaterial = -1, WhiteMaterial = -2 };
    // An index into materials_ or one of the two negative values. Libraries only append to
    // materials_, so the index stays valid when another "mtllib" follows.
    int material_ = NoMaterial;
    int16_t texture_ = 0;
    // This and the next three are working buffers, kept as members so that their memory is reused
    // from face to face.
    std::vector<Corner> corners_;
    std::vector<uint32_t> cornerVertices_;
    std::vector<Point3f> positions_;
    std::vector<CornerTriangle> triangles_;
};

// An OBJ index: 1-based, or negative counting back from the last element.
bool resolve(std::string_view word, size_t count, int64_t &index)
{
    int64_t value = 0;
    if (!parseNumber(word, value) || value == 0)
        return false;
    // With 10 elements, 3 gives 2 and -1 gives 9; -11 gives -1, which the range check below turns
    // down.
    index = value > 0 ? value - 1 : int64_t(count) + value;
    return index >= 0 && uint64_t(index) < count;
}

int ObjReader::read(ByteInput &in)
{
    std::string_view line, keyword;
    while (in.line(line)) {
        Words words(line);
        if (!words.next(keyword))
            continue;
        // Names may hold '#' ("usemtl Material #25"); among numbers it starts a comment.
        std::string_view values = words.rest();
        // Without a '#' find() gives npos, and substr() then keeps the whole text.
        values = values.substr(0, values.find('#'));
        Words numbers(values);
        int code = obj::NoError;
        if (keyword == "v") {
            code = readVertex(numbers);
        } else if (keyword == "vt") {
            std::string_view u, v;
            if (!numbers.next(u) || !numbers.next(v))
                return obj::ShortTexCoord;
            texcoords_.emplace_back(numberOrZero<float>(u), numberOrZero<float>(v));
        } else if (keyword == "vn") {
            std::string_view x, y, z;
            if (!numbers.next(x) || !numbers.next(y) || !numbers.next(z))
                return obj::ShortNormal;
            normals_.emplace_back(numberOrZero<float>(x), numberOrZero<float>(y), numberOrZero<float>(z));
        } else if (keyword == "f" || keyword == "q") {
            code = readFace(numbers);
        } else if (keyword == "usemtl") {
            useMaterial(words.rest());
        } else if (keyword == "mtllib") {
            loadLibraries(words.rest());
        }
        if (code != obj::NoError)
            return code;
    }
    // Vertices are required but faces are not, so a file of points alone is accepted.
    if (mesh_.vertices.empty())
        return obj::NoVertexField;
    return warning_;
}

int ObjReader::readVertex(Words &words)
{
    float values[6];
    int n = 0;
    std::string_view word;
    while (n < 6 && words.next(word))
        values[n++] = numberOrZero<float>(word);
    // Four or five numbers are accepted too, but only the first three are used; a colour needs all
    // six.
    if (n < 3)
        return obj::ShortVertex;
    CVertex v;
    std::copy(values, values + 3, v.position);
    if (n == 6) {
        // A colour after the position, as scanners write it: reals 0..1.
        for (int k = 0; k < 3; ++k)
            v.color[k] = unitToByte(values[3 + k]);
    }
    mesh_.vertices.push_back(v);
    // Must grow together with mesh_.vertices, because addTriangles() looks it up by vertex index.
    explicitColour_.push_back(n == 6);
    return obj::NoError;
}

// Resolves all corners before any triangle is made, so a line with a bad vertex or texture
// coordinate index adds no face, though normals of its earlier corners are already stored.
int ObjReader::readFace(Words &words)
{
    corners_.clear();
    std::string_view word;
    while (words.next(word)) {
        // v, v/vt, v//vn or v/vt/vn
        const size_t first = word.find('/');
        // For "7/2/5" this is "7" and the rest is "2/5"; "7//5" leaves the texture coordinate
        // empty and the normal "5".
        const std::string_view vertex = word.substr(0, first);
        std::string_view texcoord, normal;
        if (first != std::string_view::npos) {
            const std::string_view rest = word.substr(first + 1);
            const size_t second = rest.find('/');
            texcoord = rest.substr(0, second);
            if (second != std::string_view::npos)
                normal = rest.substr(second + 1);
        }
        Corner corner;
        int64_t index = 0;
        if (!resolve(vertex, mesh_.vertices.size(), index))
            return obj::BadVertexIndex;
        corner.vertex = uint32_t(index);
        if (!texcoord.empty() && !resolve(texcoord, texcoords_.size(), corner.texcoord))
            return obj::BadTexCoordIndex;
        // Unlike the other two, a bad normal index is passed over. Normals are stored per vertex,
        // so when corners name different ones for the same vertex the last one read stays.
        if (!normal.empty() && resolve(normal, normals_.size(), index)) {
            const Point3f &n = normals_[size_t(index)];
            float *target = mesh_.vertices[corner.vertex].normal;
            target[0] = n.x;
            target[1] = n.y;
            target[2] = n.z;
        }
        corners_.push_back(corner);
    }
    if (corners_.size() < 3)
        return obj::ShortFace;
    // Sorted rather than compared pair by pair: a face line may hold a great many corners.
    cornerVertices_.clear();
    for (const Corner &c : corners_)
        cornerVertices_.push_back(c.vertex);
    std::sort(cornerVertices_.begin(), cornerVertices_.end());
    // Corners 5 2 5 sort to 2 5 5, and the equal neighbours show the repetition. The face is still
    // cut and added.
    if (std::adjacent_find(cornerVertices_.begin(), cornerVertices_.end()) != cornerVertices_.end())
        warn(obj::RepeatedIndex);
    addTriangles();
    return obj::NoError;
}

// Cuts the polygon held in corners_. The resulting triangles hold positions in corners_, not
// vertex indices, which keeps each vertex together with its own texture coordinate.
void ObjReader::addTriangles()
{
    const int n = int(corners_.size());
    triangles_.clear();
    positions_.clear();
    for (const Corner &c : corners_)
        positions_.push_back(mesh_.position(c.vertex));
    const int made = triangulatePolygon(positions_, triangles_);
    static const uint8_t white[4] = {255, 255, 255, 255};
    const uint8_t *diffuse = material_ >= 0 ? materials_[size_t(material_)].diffuse : white;
    // A full cut of n corners makes n - 2 triangles, so 3 for a pentagon; any other number is
    // logged and whatever was made is still added.
    if (made != n - 2)
        qDebug().noquote() << QString::asprintf(
            "Warning there is a degenerate poligon of %i verteces that was triangulated into %i triangles", n, made);
    for (const CornerTriangle &t : triangles_) {
        CFace face;
        for (int c = 0; c < 3; ++c) {
            const Corner &corner = corners_[size_t(t[size_t(c)])];
            face.v[c] = corner.vertex;
            if (corner.texcoord >= 0) {
                face.wedge[c].u = texcoords_[size_t(corner.texcoord)].first;
                face.wedge[c].v = texcoords_[size_t(corner.texcoord)].second;
            }
            face.wedge[c].n = texture_;
            // The colour sits on the vertex, so one shared by faces of two materials ends with
            // that of the later face. Before any "usemtl" the vertices keep the colour they have.
            if (material_ != NoMaterial && !explicitColour_[corner.vertex])
                std::copy(diffuse, diffuse + 4, mesh_.vertices[corner.vertex].color);
        }
        mesh_.faces.push_back(face);
    }
}

void ObjReader::loadLibraries(std::string_view names)
{
    // A name may hold blanks; otherwise blanks separate several libraries.
    if (loadLibrary(names))
        return;
    Words words(names);
    std::string_view name;
    bool any = false;
    // The call stands before the "||" so that each name is tried even after one has been loaded.
    while (words.next(name))
        any = loadLibrary(name) || any;
    if (!any) {
        // From here on useMaterial() gives no warning for unknown names, as they may belong to the
        // library that was not found.
        librariesMissing_ = true;
        warn(obj::MaterialLibraryMissing);
    }
}

bool ObjReader::loadLibrary(std::string_view name)
{
    if (folder_.isEmpty() || name.empty())
        return false;
    const QString file = path(name);
    // Only regular files: a device or a pipe could never end.
    if (!QFileInfo(file).isFile())
        return false;
    QFile library(file);
    if (!library.open(QIODevice::ReadOnly))
        return false;
    ByteInput in(&library, size_t(1) << 16);
    // Marks where this library's materials begin, so that the textures of earlier libraries are
    // not checked again.
    const size_t before = materials_.size();
    readObjMaterials(in, materials_);
    for (size_t m = before; m < materials_.size(); ++m) {
        const std::string &texture = materials_[m].texture;
        if (!texture.empty() && !QFileInfo::exists(path(texture)))
            warn(obj::TextureMissing);
    }
    return true;
}

void ObjReader::useMaterial(std::string_view name)
{
    // The first match counts when several materials have the same name.
    auto found = std::find_if(materials_.begin(), materials_.end(), [&](const ObjMaterial &m) { return m.name == name; });
    if (found == materials_.end()) {
        if (!librariesMissing_)
            warn(obj::MaterialMissing);
        material_ = WhiteMaterial;
        texture_ = 0;
        return;
    }
    material_ = int(found - materials_.begin());
    texture_ = 0;
    if (found->texture.empty())
        return;
    const QString texture = QString::fromStdString(found->texture);
    qsizetype index = mesh_.textures.indexOf(texture);
    // A texture is appended at its first use, so materials that name the same file share one
    // index.
    if (index < 0) {
        mesh_.textures.append(texture);
        index = mesh_.textures.size() - 1;
    }
    // The index is kept in 16 bits; the cap stops a larger one from turning negative.
    texture_ = int16_t(std::min<qsizetype>(index, 32767));
}

}

int readObjMesh(PolyMesh &mesh, ByteInput &in, const QString &folder)
{
    return ObjReader(mesh, folder).read(in);
}

}
