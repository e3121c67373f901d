/*
 * Takes the elements in the order of the header, because the data of one must be used up before
 * the next begins; elements of no interest are read and dropped for that reason. Vertices are
 * written directly into the mesh through bound offsets, while faces, strips and range grids arrive
 * as index lists and end up as triangles in the same face list. Indices are checked against the
 * vertex count the header declares, so faces may come before the vertices. The first error ends
 * the read and leaves in the mesh what was stored by then.
 */
#include "PlyMeshReader.h"

#include "PolygonTriangulation.h"
#include "korm/NumberText.h"
#include "wrap/ply/PlyElementReader.h"
#include "wrap/ply/TextNumber.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace korm {

using namespace ply;

namespace {

// Accepts null, so the result of a property lookup can be passed in unchecked.
bool isScalar(const Property *p, std::initializer_list<Type> types)
{
    return p && !p->isList() && std::find(types.begin(), types.end(), p->type) != types.end();
}

// Accepts null like isScalar(); the type of the count and that of the items are checked
// separately.
bool isList(const Property *p, std::initializer_list<Type> counts, std::initializer_list<Type> items)
{
    return p && p->isList() && std::find(counts.begin(), counts.end(), p->countType) != counts.end()
        && std::find(items.begin(), items.end(), p->type) != items.end();
}

bool hasPosition(const Element &vertex)
{
    const Property *x = vertex.property("x"), *y = vertex.property("y"), *z = vertex.property("z");
    // All three must share one type, so a float x beside a double y is not taken as a position.
    for (Type t : {Type::Float, Type::Double})
        if (isScalar(x, {t}) && isScalar(y, {t}) && isScalar(z, {t}))
            return true;
    return false;
}

// The face's index list: "vertex_indices" or "vertex_index" in one of the
// count and index type pairs that writers use; null if there is none.
const Property *faceIndexList(const Element &face)
{
    const Property *p = face.property("vertex_indices");
    if (isList(p, {Type::UChar, Type::Char, Type::Int}, {Type::Int, Type::UInt, Type::Short})
        || isList(p, {Type::UChar}, {Type::Char}))
        return p;
    // Also reached when "vertex_indices" exists with unsuitable types. Under this name only int
    // indices are accepted.
    p = face.property("vertex_index");
    return isList(p, {Type::UChar, Type::Char, Type::Int}, {Type::Int}) ? p : nullptr;
}

// Binds the three scalars to consecutive floats at `offset` when all are of the given types.
void bindTriple(ElementReader &reader, const Element &e, const char *const names[3], std::initializer_list<Type> types,
                Type slotType, size_t offset)
{
    // All three are checked before the first is bound, so an incomplete triple leaves its target
    // untouched instead of partly filled.
    for (int i = 0; i < 3; ++i)
        if (!isScalar(e.property(names[i]), types))
            return;
    const size_t step = size_t(typeSize(slotType));
    for (int i = 0; i < 3; ++i)
        reader.bind(names[i], {slotType, offset + size_t(i) * step});
}

// Compares before any conversion to an integer, so negative and too large values are turned down,
// and so is NaN, for which both comparisons are false.
bool isIndex(double value, uint64_t vertexCount)
{
    return value >= 0 && value < double(vertexCount);
}

// Reads four whole numbers of plain digits, each ended by a blank, from the
// start of `text`; returns the bytes they take, or 0 when the text holds
// anything else or ends first (a number at its end may go on beyond it).
size_t plainAsciiNumbers(std::string_view text, uint64_t (&values)[4])
{
    const char *p = text.data();
    const char *const end = p + text.size();
    for (uint64_t &value : values) {
        while (p < end && isBlank(*p))
            ++p;
        const char *const start = p;
        value = 0;
        // Eighteen digits cannot overflow; longer numbers go the general way.
        for (; p < end && unsigned(*p - '0') < 10 && p - start < 18; ++p)
            value = value * 10 + unsigned(*p - '0');
        // A sign, a point, a missing number or a nineteenth digit all fail here and leave the
        // record to the general reader.
        if (p == start || p == end || !isBlank(*p))
            return 0;
    }
    // For "3 0 1 2 " this is 7: the blank after the last number is looked at but not counted.
    return size_t(p - text.data());
}

// Serves a single read and keeps references to the mesh, the input and the header, which must all
// outlive it.
class PlyMeshReader {
public:
    PlyMeshReader(PolyMesh &mesh, ByteInput &in, const Header &header)
        : mesh_(mesh), in_(in), header_(header), swap_(needsSwap(header.format))
    {
    }

    Code read();

private:
    Code readVertices(const Element &e);
    Code readFaces(const Element &e, const Property &indexList);
    Code readStrips(const Element &e);
    Code readGrid(const Element &e);
    Code readEdges(const Element &e);
    Code readCamera(const Element &e);
    Code skip(const Element &e);

    // Reads every record of e into `record`, calling onRecord after each.
    template <class OnRecord>
    Code forEachRecord(const Element &e, ElementReader &reader, void *record, OnRecord &&onRecord);

    bool readPlainTriangle(const Property &indexList);
    Code addPolygon(const std::vector<double> &indices, const std::vector<double> *texcoords, uint32_t flags,
                    int16_t texture);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t flags = 0);
    // Limits the declared count by what the remaining bytes can hold, so that a header with a huge
    // count does not lead to an equally huge reservation.
    uint64_t plausible(const Element &e, const ElementReader &reader) const
    {
        return std::min<uint64_t>(e.count, reader.plausibleCount(in_.remaining()));
    }

    PolyMesh &mesh_;
    ByteInput &in_;
    const Header &header_;
    const bool swap_;
    // The count from the header, which may be larger than mesh_.vertices.size() while faces are
    // read ahead of the vertices.
    uint64_t vertexTotal_ = 0;
    std::vector<Point3f> corners_;
    std::vector<CornerTriangle> triangles_;
};

// The same record is filled again each time, so onRecord must take what it needs before it
// returns. Any code but NoError from it ends the run and is passed on.
template <class OnRecord>
Code PlyMeshReader::forEachRecord(const Element &e, ElementReader &reader, void *record, OnRecord &&onRecord)
{
    // Records of no properties take no bytes: there is nothing to read.
    if (e.properties.empty())
        return NoError;
    for (uint64_t k = 0; k < e.count; ++k) {
        if (!reader.read(in_, record))
            return UnexpectedEof;
        const Code code = onRecord();
        if (code != NoError)
            return code;
    }
    return NoError;
}

Code PlyMeshReader::read()
{
    // Texture names stand in header comments such as "TextureFile wood.png". The whole rest of the
    // comment is the name, so it may hold blanks.
    for (const std::string &comment : header_.comments) {
        Words words(comment);
        std::string_view keyword;
        if (words.next(keyword) && (keyword == "TextureFile" || keyword == "TextureNormalFile"))
            mesh_.textures.append(QString::fromUtf8(words.rest().data(), qsizetype(words.rest().size())));
    }
    const Element *vertex = header_.element("vertex");
    if (!vertex || !hasPosition(*vertex))
        return NoVertexField;
    // Set before the loop, since any element with indices may come ahead of the vertices.
    vertexTotal_ = vertex->count;
    const Element *face = header_.element("face");
    const Property *indexList = face ? faceIndexList(*face) : nullptr;
    // A file without a face element is accepted as a set of points; a face element without a
    // usable index list is an error, found before any element data is read.
    if (face && !indexList)
        return NoFaceField;

    for (const Element &e : header_.elements) {
        Code code = NoError;
        // Compared by address, not by name: only the elements checked above are read as vertices
        // and faces, and a second one of the same name is skipped.
        if (&e == vertex)
            code = readVertices(e);
        else if (&e == face)
            code = readFaces(e, *indexList);
        else if (e.name == "tristrips")
            code = readStrips(e);
        else if (e.name == "range_grid")
            code = readGrid(e);
        else if (e.name == "edge")
            code = readEdges(e);
        else if (e.name == "camera")
            code = readCamera(e);
        else
            code = skip(e);
        if (code != NoError)
            return code;
    }
    return NoError;
}

// Binds the known properties to their places in CVertex and lets the reader fill whole vertices in
// batches. Positions and normals given as doubles are stored as floats.
Code PlyMeshReader::readVertices(const Element &e)
{
    static const char *const position[3] = {"x", "y", "z"};
    static const char *const normal[3] = {"nx", "ny", "nz"};
    static const char *const rgb[3] = {"red", "green", "blue"};
    static const char *const diffuse[3] = {"diffuse_red", "diffuse_green", "diffuse_blue"};
    ElementReader reader(header_.format, e);
    bindTriple(reader, e, position, {Type::Float, Type::Double}, Type::Float, offsetof(CVertex, position));
    bindTriple(reader, e, normal, {Type::Float, Type::Double}, Type::Float, offsetof(CVertex, normal));
    bindTriple(reader, e, rgb, {Type::UChar}, Type::UChar, offsetof(CVertex, color));
    // The diffuse names are a second choice for the same three bytes, so they are bound only when
    // there is no "red" of type uchar.
    if (!isScalar(e.property("red"), {Type::UChar}))
        bindTriple(reader, e, diffuse, {Type::UChar}, Type::UChar, offsetof(CVertex, color));
    if (isScalar(e.property("flags"), {Type::Int}))
        reader.bind("flags", {Type::Int, offsetof(CVertex, flags)});

    std::vector<CVertex> &vertices = mesh_.vertices;
    mesh_.reserveVertices(vertices.size() + plausible(e, reader));
    // In batches that stay in the cache between being made and being filled.
    constexpr uint64_t batch = 4096;
    // Every new vertex starts as a copy of this, which supplies the values of properties the file
    // does not have.
    const CVertex fresh;
    for (uint64_t left = e.count; left > 0;) {
        const size_t start = vertices.size();
        // With enough input, 10000 vertices are read as 4096, 4096 and 1808. The third limit keeps
        // the vector from growing beyond what the bytes left can fill.
        vertices.resize(start + size_t(std::min({left, batch, reader.plausibleCount(in_.remaining())})), fresh);
        const size_t got = reader.readMany(in_, &vertices[start], sizeof(CVertex), vertices.size() - start);
        // Gives back the part that was not filled, so the mesh holds only vertices that were
        // really read.
        vertices.resize(start + got);
        // No progress with vertices still due means that the data ended early; without this test
        // the loop would never finish.
        if (got == 0)
            return UnexpectedEof;
        left -= got;
    }
    return NoError;
}

Code PlyMeshReader::readFaces(const Element &e, const Property &indexList)
{
    // Target of the scalar properties. Those the file lacks are not bound and stay 0.
    struct Record {
        int32_t flags = 0;
        int16_t texture = 0;
    } record;
    ElementReader reader(header_.format, e);
    // Numbers by which list() finds the bound lists; a texcoords of -1 means that the faces have
    // none.
    int indices = 0, texcoords = -1;
    reader.bindList(indexList.name, indices);
    if (isScalar(e.property("flags"), {Type::Int}))
        reader.bind("flags", {Type::Int, offsetof(Record, flags)});
    if (isList(e.property("texcoord"), {Type::UChar}, {Type::Float}))
        reader.bindList("texcoord", texcoords);
    if (isScalar(e.property("texnumber"), {Type::Int}))
        reader.bind("texnumber", {Type::Short, offsetof(Record, texture)});

    mesh_.reserveFaces(mesh_.faces.size() + plausible(e, reader));
    // Records of only the index list, as most writers make them: triangles
    // are read straight into faces, anything else goes the general way.
    // Either way the result is the same.
    const bool plain = e.properties.size() == 1 && (header_.format == Format::Ascii || typeSize(indexList.type) == 4);
    // In binary files the short way needs indices of 4 bytes, because readPlainTriangle() takes
    // the three of them as 12 bytes.
    for (uint64_t k = 0; k < e.count; ++k) {
        // When this returns false nothing has been consumed, so the general reader below starts at
        // the same record.
        if (plain && readPlainTriangle(indexList))
            continue;
        if (!reader.read(in_, &record))
            return UnexpectedEof;
        const Code code = addPolygon(reader.list(indices), texcoords < 0 ? nullptr : &reader.list(texcoords),
                                     uint32_t(record.flags), record.texture);
        if (code != NoError)
            return code;
    }
    return NoError;
}

// Tries the next record as one triangle with valid indices and moves the input on only if it
// succeeds. A bad index is not reported here: the caller reads the record again and addPolygon()
// gives the error code.
bool PlyMeshReader::readPlainTriangle(const Property &indexList)
{
    uint64_t values[4]; // the count and three indices
    size_t length = 0;
    if (header_.format == Format::Ascii) {
        // Only bytes already at hand are looked at, so a record cut off at their end gives 0 and
        // is left to the general reader.
        length = plainAsciiNumbers(std::string_view(in_.data(), in_.available()), values);
    } else {
        const size_t countBytes = size_t(typeSize(indexList.countType));
        // A uchar count and three int indices take 1 + 12 = 13 bytes, which must be present before
        // data() is read. A shorter last record or a count other than 3 goes the general way.
        if (!in_.require(countBytes + 12) || loadValue(indexList.countType, in_.data(), swap_) != 3)
            return false;
        values[0] = 3;
        for (int c = 0; c < 3; ++c) {
            const char *p = in_.data() + countBytes + 4 * c;
            const int64_t index = indexList.type == Type::Int ? int64_t(loadAs<int32_t>(p, swap_))
                                                              : int64_t(loadAs<uint32_t>(p, swap_));
            if (index < 0)
                return false;
            values[c + 1] = uint64_t(index);
        }
        length = countBytes + 12;
    }
    // The length is tested first, because after a failed text scan not all four values have been
    // set.
    if (length == 0 || values[0] != 3 || values[1] >= vertexTotal_ || values[2] >= vertexTotal_
        || values[3] >= vertexTotal_)
        return false;
    CFace &face = mesh_.faces.emplace_back();
    for (int c = 0; c < 3; ++c)
        face.v[c] = uint32_t(values[c + 1]);
    in_.skip(length);
    return true;
}

// Makes all checks before the first face is added, so a bad record adds none. A record with fewer
// than three valid indices is no error but yields no face.
Code PlyMeshReader::addPolygon(const std::vector<double> &indices, const std::vector<double> *texcoords,
                               uint32_t flags, int16_t texture)
{
    const size_t n = indices.size();
    for (double index : indices)
        if (!isIndex(index, vertexTotal_))
            return BadVertexInFace;
    // The list holds u and v for each corner, so a quad needs 8 values.
    if (texcoords && texcoords->size() != 2 * n)
        return FaceTexcoordCount;
    if (n < 3)
        return NoError;

    // A triangle is its own cut.
    static const CornerTriangle whole = {0, 1, 2};
    const CornerTriangle *cuts = &whole;
    size_t cutCount = 1;
    if (n > 3) {
        triangles_.clear();
        // The vertices read so far. An index may be valid by the header and still have no position
        // yet, which rules out a cut by geometry.
        const double known = double(mesh_.vertices.size());
        if (std::all_of(indices.begin(), indices.end(), [known](double index) { return index < known; })) {
            corners_.clear();
            for (double index : indices)
                corners_.push_back(mesh_.position(uint32_t(index)));
            triangulatePolygon(corners_, triangles_);
        } else {
            // The vertices come after the faces in this file: no geometry to go by.
            fanTriangles(int(n), triangles_);
        }
        cuts = triangles_.data();
        // May be 0 if the cut yields nothing, in which case the polygon adds no face.
        cutCount = triangles_.size();
    }
    for (size_t i = 0; i < cutCount; ++i) {
        const CornerTriangle &t = cuts[i];
        CFace &face = mesh_.faces.emplace_back();
        face.flags = flags;
        for (int c = 0; c < 3; ++c) {
            // A position within the polygon, valid for both the index list and the texture
            // coordinates.
            const size_t corner = size_t(t[size_t(c)]);
            face.v[c] = uint32_t(indices[corner]);
            if (texcoords) {
                // Corner 2 takes values 4 and 5 of the flat list.
                face.wedge[c].u = float((*texcoords)[2 * corner]);
                face.wedge[c].v = float((*texcoords)[2 * corner + 1]);
            }
            face.wedge[c].n = texture;
        }
    }
    return NoError;
}

// Used for strips and grids, which bring no texture coordinates; the caller must have checked the
// indices.
void PlyMeshReader::addTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t flags)
{
    CFace face;
    face.v[0] = a;
    face.v[1] = b;
    face.v[2] = c;
    face.flags = flags;
    mesh_.faces.push_back(face);
}

Code PlyMeshReader::readStrips(const Element &e)
{
    ElementReader reader(header_.format, e);
    int strip = -1;
    // A list of other types is not an error here: the element is read past like an unknown one.
    if (!isList(e.property("vertex_indices"), {Type::UChar, Type::Char, Type::Int, Type::UInt},
                {Type::Int, Type::UInt, Type::Short}))
        return skip(e);
    reader.bindList("vertex_indices", strip);
    return forEachRecord(e, reader, nullptr, [&] {
        // -1 restarts the strip (4294967295 as uint); every other triangle is
        // turned to keep the winding.
        const std::vector<double> &s = reader.list(strip);
        size_t start = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            // Must come before the index check, which would reject both markers as bad vertices.
            if (s[i] == -1 || s[i] == double(UINT32_MAX)) {
                start = i + 1;
                continue;
            }
            if (!isIndex(s[i], vertexTotal_))
                return BadVertexInFace;
            // The first two indices after a start only prepare the first triangle.
            if (i < start + 2)
                continue;
            const auto a = uint32_t(s[i - 2]), b = uint32_t(s[i - 1]), c = uint32_t(s[i]);
            // A repeated vertex makes no face, but its place in the strip still counts, so the
            // turning of later triangles stays in step.
            if (a == b || b == c || a == c)
                continue;
            // The strip 0 1 2 3 gives (0, 1, 2) and then, turned, (2, 1, 3). Counting from start
            // makes each part begin unturned.
            if ((i - start) % 2 == 0)
                addTriangle(a, b, c);
            else
                addTriangle(b, a, c);
        }
        return NoError;
    });
}

Code PlyMeshReader::readGrid(const Element &e)
{
    // The size of the grid stands in the header's obj_info lines, not in the element itself. Lines
    // without a non-negative number as second word are passed over.
    uint64_t columns = 0, rows = 0;
    for (const std::string &info : header_.objInfo) {
        Words words(info);
        std::string_view key, value;
        int64_t n = 0;
        if (!words.next(key) || !words.next(value) || !parseNumber(value, n) || n < 0)
            continue;
        if (key == "num_cols")
            columns = uint64_t(n);
        else if (key == "num_rows")
            rows = uint64_t(n);
    }
    if (!isList(e.property("vertex_indices"), {Type::UChar, Type::Char, Type::Int}, {Type::Int, Type::UInt}))
        return skip(e);
    ElementReader reader(header_.format, e);
    int cell = -1;
    reader.bindList("vertex_indices", cell);
    // One record per grid point: its vertex, or an empty list where the scan has a hole.
    std::vector<int64_t> grid;
    grid.reserve(plausible(e, reader));
    const Code code = forEachRecord(e, reader, nullptr, [&] {
        const std::vector<double> &l = reader.list(cell);
        if (l.empty()) {
            grid.push_back(-1);
            return NoError;
        }
        // Only the first entry of a list is used as the vertex of its grid point.
        if (!isIndex(l[0], vertexTotal_))
            return BadVertexInFace;
        grid.push_back(int64_t(l[0]));
        return NoError;
    });
    // Without a column count the records have still been read, so the next element is found, but
    // no face is made. This also keeps zero out of the division below.
    if (code != NoError || columns == 0)
        return code;
    // Keeps only complete rows: 95 points in 10 columns leave 9 rows, so the lookups below stay
    // inside the grid.
    rows = std::min<uint64_t>(rows, grid.size() / columns);
    // Written as r + 1 < rows because rows - 1 would wrap around for zero rows.
    for (uint64_t r = 0; r + 1 < rows; ++r) {
        for (uint64_t c = 0; c + 1 < columns; ++c) {
            // The four corners of a cell: a and b on this row, d and f beneath them on the next.
            const int64_t a = grid[r * columns + c], b = grid[r * columns + c + 1];
            const int64_t d = grid[(r + 1) * columns + c], f = grid[(r + 1) * columns + c + 1];
            const int present = (a >= 0) + (b >= 0) + (d >= 0) + (f >= 0);
            // The two triangles share the diagonal from b to d and have the same winding.
            if (present == 4) {
                addTriangle(uint32_t(a), uint32_t(d), uint32_t(b));
                addTriangle(uint32_t(b), uint32_t(d), uint32_t(f));
            } else if (present == 3) {
                int64_t corner[3];
                int k = 0;
                // The order a, d, f, b goes once round the cell, so the three that remain keep the
                // winding of full cells: without d the triangle is a, f, b.
                for (int64_t v : {a, d, f, b})
                    if (v >= 0)
                        corner[k++] = v;
                addTriangle(uint32_t(corner[0]), uint32_t(corner[1]), uint32_t(corner[2]));
            }
        }
    }
    return NoError;
}

// Edges are checked but not stored; the mesh gets nothing from this element.
Code PlyMeshReader::readEdges(const Element &e)
{
    struct Record {
        // A double holds every integer of up to 32 bits exactly, so one slot type serves all the
        // accepted types and keeps the sign for isIndex().
        double v[2] = {0, 0};
    } record;
    ElementReader reader(header_.format, e);
    const std::initializer_list<Type> integral = {Type::Char, Type::UChar, Type::Short, Type::UShort, Type::Int, Type::UInt};
    // Unless both ends are integer scalars nothing is bound, and the records are read without a
    // check.
    const bool checked = isScalar(e.property("vertex1"), integral) && isScalar(e.property("vertex2"), integral);
    if (checked) {
        reader.bind("vertex1", {Type::Double, offsetof(Record, v)});
        reader.bind("vertex2", {Type::Double, offsetof(Record, v) + sizeof(double)});
    }
    return forEachRecord(e, reader, &record, [&] {
        return !checked || (isIndex(record.v[0], vertexTotal_) && isIndex(record.v[1], vertexTotal_)) ? NoError
                                                                                                       : BadVertexInEdge;
    });
}

Code PlyMeshReader::readCamera(const Element &e)
{
    // Property names of the camera element, in the order of the floats below.
    static const char *const names[] = {
        "view_px", "view_py", "view_pz", "x_axisx", "x_axisy", "x_axisz", "y_axisx", "y_axisy", "y_axisz",
        "z_axisx", "z_axisy", "z_axisz", "focal",   "scalex",  "scaley",  "centerx", "centery", "viewportx",
        "viewporty", "k1", "k2", "k3", "k4"};
    // The fixed numbers used below are positions in this list, such as 12 for "focal" and 19 for
    // "k1"; a name inserted in between would shift them.
    constexpr size_t count = sizeof names / sizeof names[0];
    float values[count] = {};
    ElementReader reader(header_.format, e);
    // Each property is optional by itself: one that is absent or a list leaves its value at 0.
    for (size_t i = 0; i < count; ++i)
        if (isScalar(e.property(names[i]), {Type::Char, Type::UChar, Type::Short, Type::UShort, Type::Int, Type::UInt,
                                             Type::Float, Type::Double}))
            reader.bind(names[i], {Type::Float, i * sizeof(float)});
    bool first = true;
    return forEachRecord(e, reader, values, [&] {
        // Only the first camera is stored, but later records must still be read to reach the next
        // element.
        if (!first)
            return NoError;
        first = false;
        Shotf &camera = mesh_.camera;
        camera.viewpoint = {values[0], values[1], values[2]};
        // The file's 3 by 3 axes go into a matrix with rows of four: row 1, column 2 moves from
        // values[8] to rotation[6]. Its fourth column is not written here.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                camera.rotation[4 * row + column] = values[3 + 3 * row + column];
        camera.FocalMm = values[12];
        camera.PixelSizeMm = {values[13], values[14]};
        camera.CenterPx = {values[15], values[16]};
        camera.ViewportPx = {truncatedToInt(values[17]), truncatedToInt(values[18])};
        for (int k = 0; k < 4; ++k)
            camera.distortionK[size_t(k)] = values[19 + k];
        return NoError;
    });
}

// Reads the records with nothing bound, just to bring the input to the start of the next element.
Code PlyMeshReader::skip(const Element &e)
{
    ElementReader reader(header_.format, e);
    return forEachRecord(e, reader, nullptr, [] { return NoError; });
}

}

int readPlyMesh(PolyMesh &mesh, ByteInput &in)
{
    // The reader below keeps a reference to this header, so it must live until read() has
    // returned.
    Header header;
    const Code code = readHeader(in, header);
    if (code != NoError)
        return code;
    return PlyMeshReader(mesh, in, header).read();
}

}
